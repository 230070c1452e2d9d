#include "engine/preference_values.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

#include "cms/builtin.h"
#include "cms/profile.h"
#include "engine/engine.h"

namespace lf::engine {

using Json = nlohmann::json;

namespace {

struct ChoiceRow {
    std::string_view path;
    std::vector<std::string_view> names;
};

const std::vector<ChoiceRow>& choice_table() {
    static const std::vector<ChoiceRow> rows{
        {"general.colorPicker", {"adobe", "system"}},
        {"general.imageInterpolation", {"bicubicAutomatic", "nearestNeighbor", "bilinear", "bicubic", "bicubicSmoother", "bicubicSharper", "preserveDetails"}},
        {"interface.theme", {"kivalo", "midnight", "anthracite", "slate", "pearl", "aubergine", "ocean"}},
        {"interface.canvasColor", {"default", "black", "darkGray", "mediumGray", "lightGray", "custom"}},
        {"interface.canvasBorder", {"dropShadow", "line", "none"}},
        {"interface.uiScale", {"auto", "75", "100", "125", "150", "175", "200", "250", "300"}},
        {"interface.uiFontSize", {"tiny", "small", "medium", "large", "extraLarge"}},
        {"tools.rightClickWithPaintingTools", {"brushPicker", "erase"}},
        {"historyLog.destination", {"metadata", "textFile", "both"}},
        {"historyLog.detail", {"sessionsOnly", "concise", "detailed"}},
        {"fileHandling.imagePreviews", {"always", "never", "ask"}},
        {"fileHandling.maximizePsdCompatibility", {"always", "never", "ask"}},
        {"export.quickExportFormat", {"png", "jpg", "gif", "webp"}},
        {"export.quickExportLocation", {"ask", "sameFolder"}},
        {"export.metadata", {"none", "copyright", "all"}},
        {"performance.renderingMode", {"auto", "gpu", "cpu"}},
        {"performance.gpuBackend", {"auto", "vulkan", "dx12", "metal", "gl", "cpu"}},
        {"cursors.painting", {"standard", "precise", "normalTip", "fullSizeTip"}},
        {"cursors.other", {"standard", "precise"}},
        {"transparencyAndGamut.gridSize", {"none", "small", "medium", "large"}},
        {"transparencyAndGamut.gridColors", {"light", "medium", "dark", "red", "orange", "green", "blue", "purple", "custom"}},
        {"unitsAndRulers.rulers", {"pixels", "inches", "cm", "mm", "points", "picas", "percent"}},
        {"unitsAndRulers.typeUnits", {"points", "pixels", "mm"}},
        {"unitsAndRulers.pointSize", {"postScript", "traditional"}},
        {"guidesGridAndSlices.guideStyle", {"lines", "dashedLines", "dots"}},
        {"guidesGridAndSlices.gridStyle", {"lines", "dashedLines", "dots"}},
        {"guidesGridAndSlices.gridUnit", {"pixels", "inches", "cm", "mm", "points", "picas", "percent"}},
        {"type.textEngine", {"modern", "eastAsian", "worldReady"}},
        {"type.fontPreview", {"off", "small", "medium", "large", "extraLarge", "huge"}},
        {"rawDefaults.colorSpace", {"srgb", "adobeRgb", "proPhoto", "displayP3"}},
        {"rawDefaults.bitDepth", {"8", "16"}},
        {"rawDefaults.sharpenFor", {"none", "screen", "glossy", "matte"}},    };
    return rows;
}

struct RangeRow {
    std::string_view path;
    double minimum;
    double maximum;
};

constexpr RangeRow kRanges[] = {
    {"fileHandling.autosaveMinutes", 1, 240},
    {"fileHandling.recentFileCount", 0, 100},
    {"export.jpegQuality", 1, 100},
    {"performance.memoryUsageMb", 256, 1048576},
    {"performance.historyStates", 1, 1000},
    {"performance.cacheLevels", 1, 8},
    {"performance.cacheTileSize", 256, 16384},
    {"performance.effectCacheMb", 16, 65536},
    {"transparencyAndGamut.gamutWarningOpacity", 1, 100},
    {"unitsAndRulers.columnWidth", 0, 10000},
    {"unitsAndRulers.gutter", 0, 10000},
    {"unitsAndRulers.printResolution", 1, 10000},
    {"unitsAndRulers.screenResolution", 1, 10000},
    {"guidesGridAndSlices.gridlineEvery", 0.001, 10000},
    {"guidesGridAndSlices.subdivisions", 1, 100},
    {"type.recentFonts", 0, 50},
    {"rawDefaults.resolution", 1, 10000},
    {"integrations.controlPort", 0, 65535},};

constexpr std::string_view kColorKeys[] = {"gridColor",    "guideColor",       "sliceColor",
                                           "customDark",   "customLight",      "smartGuideColor",
                                           "canvasCustomColor", "brushPreviewColor", "gamutWarningColor"};

constexpr std::string_view kShortcutPrefix = "shortcuts.";
constexpr std::string_view kMenuColorPrefix = "menus.colors.";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// White space at both ends removed: ASCII blanks and the Unicode spaces a
// pasted text may carry.
std::string_view trim(std::string_view s) {
    static constexpr std::string_view kWide[] = {"\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                                                 "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009",
                                                 "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
                                                 "\u0085"};
    for (bool changed = true; changed && !s.empty();) {
        changed = false;
        if (is_space(s.front())) { s.remove_prefix(1); changed = true; continue; }
        if (is_space(s.back())) { s.remove_suffix(1); changed = true; continue; }
        for (auto w : kWide) {
            if (s.starts_with(w)) { s.remove_prefix(w.size()); changed = true; break; }
            if (s.ends_with(w)) { s.remove_suffix(w.size()); changed = true; break; }
        }
    }
    return s;
}

std::string ascii_lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The upper-case form of one UTF-8 character: ASCII, Latin-1 (ß becomes SS),
// basic Greek and Cyrillic letters; any other character stays as it is.
std::string upper_char(std::string_view ch) {
    if (ch.size() == 1) {
        char c = ch[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return std::string(1, c);
    }
    // Decode one code point.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(ch[i]); };
    char32_t cp = 0;
    if (ch.size() == 2) cp = ((b(0) & 0x1f) << 6) | (b(1) & 0x3f);
    else if (ch.size() == 3) cp = ((b(0) & 0x0f) << 12) | ((b(1) & 0x3f) << 6) | (b(2) & 0x3f);
    else return std::string(ch);
    if (cp == 0xdf) return "SS";
    char32_t up = cp;
    if ((cp >= 0xe0 && cp <= 0xfe && cp != 0xf7)) up = cp - 0x20;
    else if (cp == 0xff) up = 0x178;
    else if (cp >= 0x3b1 && cp <= 0x3c9 && cp != 0x3c2) up = cp - 0x20;
    else if (cp >= 0x430 && cp <= 0x44f) up = cp - 0x20;
    else if (cp >= 0x450 && cp <= 0x45f) up = cp - 0x50;
    std::string out;
    if (up < 0x800) {
        out += static_cast<char>(0xc0 | (up >> 6));
        out += static_cast<char>(0x80 | (up & 0x3f));
    } else {
        out += static_cast<char>(0xe0 | (up >> 12));
        out += static_cast<char>(0x80 | ((up >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (up & 0x3f));
    }
    return out;
}

std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++n;
    return n;
}

std::string shortest(double v) { return fmt::format("{}", v); }

std::string joined(std::span<const std::string_view> names) {
    std::string r;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) r += '|';
        r += names[i];
    }
    return r;
}

}  // namespace

// ---- shortcut text ------------------------------------------------------------------------

std::optional<std::string> format_shortcut(std::string_view text) {
    std::string_view s = trim(text);
    if (s.empty()) return std::nullopt;
    bool plus_key = false;
    if (s == "+" || s.ends_with("++")) {
        while (!s.empty() && s.back() == '+') s.remove_suffix(1);
        plus_key = true;
    }
    bool mods[4] = {false, false, false, false};
    std::optional<std::string_view> key;
    std::size_t start = 0;
    while (start <= s.size()) {
        const std::size_t end = std::min(s.find('+', start), s.size());
        const std::string_view piece = s.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        const std::string w = ascii_lower(piece);
        if (w == "cmd" || w == "command" || w == "meta" || w == "super" || w == "\u2318") mods[0] = true;
        else if (w == "ctrl" || w == "control" || w == "\u2303") mods[1] = true;
        else if (w == "alt" || w == "opt" || w == "option" || w == "\u2325") mods[2] = true;
        else if (w == "shift" || w == "\u21e7") mods[3] = true;
        else {
            if (key || plus_key) return std::nullopt;
            key = piece;
        }
    }
    std::string key_text;
    if (plus_key) {
        key_text = "+";
    } else {
        if (!key) return std::nullopt;
        const std::string_view k = *key;
        if (utf8_length(k) == 1) {
            key_text = upper_char(k);
        } else if (ascii_letter(k[0])) {
            const bool function_key =
                (k[0] == 'f' || k[0] == 'F') && std::all_of(k.begin() + 1, k.end(), ascii_digit);
            if (function_key) {
                key_text = "F";
                key_text += k.substr(1);
            } else {
                key_text = ascii_lower(k);
                key_text[0] = static_cast<char>(key_text[0] - 'a' + 'A');
            }
        } else {
            key_text = std::string(k);
        }
    }
    static constexpr std::string_view kNames[] = {"Cmd", "Ctrl", "Alt", "Shift"};
    std::string out;
    for (int i = 0; i < 4; ++i)
        if (mods[i]) {
            out += kNames[i];
            out += '+';
        }
    out += key_text;
    return out;
}

// ---- paths and value tables --------------------------------------------------------------

const Json* pref_tree_get(const Json& tree, std::string_view path) {
    if (path.empty()) return &tree;
    const auto member = [](const Json* node, std::string_view key) -> const Json* {
        if (!node || !node->is_object()) return nullptr;
        auto it = node->find(key);
        return it == node->end() ? nullptr : &*it;
    };
    if (path.size() >= kShortcutPrefix.size() && path.starts_with(kShortcutPrefix))
        return member(member(&tree, "shortcuts"), path.substr(kShortcutPrefix.size()));
    if (path.size() >= kMenuColorPrefix.size() && path.starts_with(kMenuColorPrefix))
        return member(member(member(&tree, "menus"), "colors"), path.substr(kMenuColorPrefix.size()));
    const Json* node = &tree;
    std::size_t start = 0;
    while (node) {
        const std::size_t end = std::min(path.find('.', start), path.size());
        node = member(node, path.substr(start, end - start));
        if (end == path.size()) break;
        start = end + 1;
    }
    return node;
}

std::expected<void, std::string> pref_tree_set(Json& tree, std::string_view path, Json value) {
    const auto unknown = [&] { return std::unexpected(fmt::format("unknown preference `{}`", path)); };
    const bool shortcut = path.size() > 9 && path.starts_with(kShortcutPrefix);
    const bool menu_color = path.size() >= 13 && path.starts_with(kMenuColorPrefix);
    if (shortcut || menu_color) {
        Json* node = &tree;
        for (std::string_view seg : shortcut ? std::vector<std::string_view>{"shortcuts"}
                                             : std::vector<std::string_view>{"menus", "colors"}) {
            if (!node->is_object()) return unknown();
            auto it = node->find(seg);
            if (it == node->end()) return unknown();
            node = &*it;
        }
        if (!node->is_object())
            return std::unexpected(fmt::format("`{}` is not a map", shortcut ? "shortcuts" : "menus.colors"));
        (*node)[std::string(path.substr(shortcut ? kShortcutPrefix.size() : kMenuColorPrefix.size()))] =
            std::move(value);
        return {};
    }
    std::vector<std::string_view> segs;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(path.find('.', start), path.size());
        segs.push_back(path.substr(start, end - start));
        if (end == path.size()) break;
        start = end + 1;
    }
    if (path.empty()) return std::unexpected(std::string("empty path"));
    Json* parent = &tree;
    for (std::size_t i = 0; i + 1 < segs.size(); ++i) {
        if (!parent->is_object()) return unknown();
        auto it = parent->find(segs[i]);
        if (it == parent->end()) return unknown();
        parent = &*it;
    }
    if (!parent->is_object()) return std::unexpected(fmt::format("`{}` is not inside a section", path));
    auto it = parent->find(segs.back());
    if (it == parent->end()) return unknown();
    *it = std::move(value);
    return {};
}

std::optional<PrefRange> pref_key_list(std::string_view path) {
    for (const auto& r : kRanges)
        if (r.path == path) return PrefRange{r.minimum, r.maximum};
    return std::nullopt;
}

std::optional<std::span<const std::string_view>> pref_enum_values(std::string_view path) {
    for (const auto& r : choice_table())
        if (r.path == path) return std::span<const std::string_view>(r.names);
    return std::nullopt;
}

bool pref_color_value(std::string_view path) {
    if (path.starts_with("shortcuts.") || path.starts_with("menus.")) return false;
    if (pref_enum_values(path)) return false;
    const auto dot = path.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? path : path.substr(dot + 1);
    return std::find(std::begin(kColorKeys), std::end(kColorKeys), last) != std::end(kColorKeys);
}

std::optional<std::array<std::uint8_t, 3>> parse_hex_color(std::string_view text) {
    std::string_view s = trim(text);
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);
    if (s.size() != 6) return std::nullopt;
    std::array<std::uint8_t, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
        unsigned v = 0;
        const char* first = s.data() + 2 * i;
        auto [ptr, ec] = std::from_chars(first, first + 2, v, 16);
        if (ec != std::errc{} || ptr != first + 2) return std::nullopt;
        rgb[i] = static_cast<std::uint8_t>(v);
    }
    return rgb;
}

// ---- reading -----------------------------------------------------------------------------------

std::optional<Json> pref_value_json(const Preferences& prefs, std::string_view path) {
    const Json tree = preferences_to_json(prefs);
    const Json* v = pref_tree_get(tree, path);
    if (!v) return std::nullopt;
    return *v;
}

Json preferences_view_json(const Engine& engine) {
    Json tree = preferences_to_json(engine.prefs);
    tree["colorSettings"] = color_settings_json(engine.color_settings);
    return tree;
}

std::optional<std::string> shortcut_override(const Preferences& prefs, std::string_view command,
                                             std::optional<std::string_view> default_shortcut) {
    auto it = prefs.shortcuts.find(std::string(command));
    if (it != prefs.shortcuts.end()) {
        if (it->second.empty()) return std::nullopt;
        return it->second;
    }
    if (default_shortcut) return std::string(*default_shortcut);
    return std::nullopt;
}

// ---- writing -----------------------------------------------------------------------------------

namespace {

std::expected<void, std::string> store_value(Preferences& prefs, std::string_view path, Json value,
                                             bool prefix_reader_message) {
    Json tree = preferences_to_json(prefs);
    if (auto set = pref_tree_set(tree, path, std::move(value)); !set) return set;
    auto read = preferences_from_json_value(tree);
    if (!read) {
        if (prefix_reader_message) return std::unexpected(fmt::format("invalid value for `{}`: {}", path, read.error()));
        return std::unexpected(read.error());
    }
    prefs = std::move(*read);
    return {};
}

}  // namespace

std::expected<void, std::string> set_pref_value(Preferences& prefs, std::string_view path, const Json& given) {
    Json value = given;
    const bool shortcut = path.starts_with(kShortcutPrefix);
    if (shortcut) {
        const std::string id(path.substr(kShortcutPrefix.size()));
        if (value.is_null()) {
            prefs.shortcuts.erase(id);
            return {};
        }
        if (value.is_string() && !value.get_ref<const std::string&>().empty()) {
            auto canonical = format_shortcut(value.get_ref<const std::string&>());
            if (!canonical)
                return std::unexpected(
                    fmt::format("`{}` is not a valid shortcut", value.get_ref<const std::string&>()));
            value = *canonical;
        }
    }
    const bool null_rendering_mode = path == "performance.renderingMode" && value.is_null();
    if (!null_rendering_mode) {
        if (auto names = pref_enum_values(path)) {
            if (!value.is_string())
                return std::unexpected(fmt::format("`{}` must be one of {}", path, joined(*names)));
            const auto& s = value.get_ref<const std::string&>();
            if (std::find(names->begin(), names->end(), s) == names->end())
                return std::unexpected(fmt::format("`{}` must be one of {} (got `{}`)", path, joined(*names), s));
        }
        if (path == "interface.language") {
            const bool ok = value.is_string() && [&] {
                const auto& s = value.get_ref<const std::string&>();
                return !s.empty() && s.size() <= 16 &&
                       std::all_of(s.begin(), s.end(), [](char c) { return ascii_letter(c) || ascii_digit(c) || c == '-'; });
            }();
            if (!ok)
                return std::unexpected(std::string(
                    "`interface.language` must be `auto` or a language code such as `en` or `ja`"));
        }
        if (auto range = pref_key_list(path)) {
            if (!value.is_number()) return std::unexpected(fmt::format("`{}` must be a number", path));
            const double v = value.get<double>();
            if (!(v >= range->minimum && v <= range->maximum))
                return std::unexpected(fmt::format("`{}` must be within {}..{} (got {})", path, shortest(range->minimum),
                                                   shortest(range->maximum), shortest(v)));
        }
        if (pref_color_value(path)) {
            if (!value.is_string() || !parse_hex_color(value.get_ref<const std::string&>()))
                return std::unexpected(fmt::format("`{}` must be a #rrggbb colour", path));
        }
        if (shortcut && !value.is_string())
            return std::unexpected(
                fmt::format("shortcut for `{}` must be a string", path.substr(kShortcutPrefix.size())));
    }
    return store_value(prefs, path, std::move(value), true);
}

std::expected<void, std::string> reset_pref_value(Preferences& prefs, std::string_view path) {
    if (path.empty()) {
        prefs = Preferences{};
        return {};
    }
    auto fallback = pref_value_json(Preferences{}, path);
    if (!fallback) return std::unexpected(fmt::format("unknown preference `{}`", path));
    if (path == "shortcuts") {
        prefs.shortcuts.clear();
        return {};
    }
    return store_value(prefs, path, std::move(*fallback), false);
}

namespace {

constexpr std::string_view kPatchSections[] = {
    "general",      "interface",   "workspace",   "tools",         "historyLog",
    "fileHandling", "export",      "performance", "scratchDisks",  "cursors",
    "transparencyAndGamut", "unitsAndRulers", "guidesGridAndSlices", "plugIns", "type",
    "enhancedControls", "rawDefaults", "integrations", "menus", "toolbar", "shortcuts"};

std::expected<void, std::string> apply_color_settings(Engine& engine, std::string_view path, const Json& value) {
    std::string_view key_path = path.substr(std::string_view("colorSettings").size());
    while (key_path.starts_with('.')) key_path.remove_prefix(1);
    Json tree = color_settings_json(engine.color_settings);
    if (key_path.empty()) {
        tree = value;
    } else {
        Json* slot = tree.is_object() && tree.contains(key_path) ? &tree[std::string(key_path)] : nullptr;
        if (!slot) return std::unexpected(fmt::format("unknown preference `{}`", key_path));
        *slot = value;
    }
    if (!tree.is_object())
        return std::unexpected(fmt::format("invalid value for `{}`: invalid type: {}, expected struct ColorSettings",
                                           path, tree.type_name()));
    engine.color_settings = color_settings_from_json(tree);
    if (auto ok = validate_color_settings(engine.color_settings); !ok) return ok;
    ++engine.prefs_revision;
    return {};
}

}  // namespace

std::expected<void, std::string> apply_pref_value(Engine& engine, std::string_view path, const Json& value) {
    if (path.starts_with("colorSettings")) return apply_color_settings(engine, path, value);
    Preferences copy = engine.prefs;
    const bool patch = path.empty() || std::find(std::begin(kPatchSections), std::end(kPatchSections), path) !=
                                           std::end(kPatchSections);
    if (patch) {
        if (!value.is_object()) return std::unexpected(fmt::format("`{}` needs an object", path));
        for (const auto& [key, member] : value.items()) {
            // At the root every member goes under its own key.
            const std::string full = path.empty() ? key : fmt::format("{}.{}", path, key);
            if (full == "colorSettings") {
                if (auto r = apply_color_settings(engine, full, member); !r) return r;
                continue;
            }
            if (member.is_object() && !full.starts_with("shortcuts") && !full.ends_with(".colors")) {
                const auto current = pref_value_json(copy, full);
                if (current && current->is_object()) {
                    for (const auto& [k, v] : member.items())
                        if (auto r = set_pref_value(copy, fmt::format("{}.{}", full, k), v); !r) return r;
                    continue;
                }
            }
            if (auto r = set_pref_value(copy, full, member); !r) return r;
        }
    } else {
        if (auto r = set_pref_value(copy, path, value); !r) return r;
    }
    engine.prefs = std::move(copy);
    ++engine.prefs_revision;
    return {};
}

// ---- colour settings -----------------------------------------------------------------------------

namespace {

std::expected<cms::ColorSpace, std::string> profile_space(std::string_view id) {
    if (auto p = cms::Profile::builtin(id)) return p->color_space;
    std::ifstream in{std::string(id), std::ios::binary};
    if (!in) return std::unexpected(fmt::format("unknown profile `{}`", id));
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = cms::Profile::parse(bytes);
    if (!parsed) return std::unexpected(fmt::format("profile `{}`: {}", id, parsed.error().message()));
    return parsed->color_space;
}

}  // namespace

std::expected<void, std::string> validate_color_settings(const ColorSettings& s) {
    const std::pair<const std::string*, cms::ColorSpace> working[] = {
        {&s.working_rgb, cms::ColorSpace::Rgb}, {&s.working_cmyk, cms::ColorSpace::Cmyk},
        {&s.working_gray, cms::ColorSpace::Gray}};
    for (const auto& [id, wanted] : working) {
        auto space = profile_space(*id);
        if (!space) return std::unexpected(space.error());
        if (!(*space == wanted))
            return std::unexpected(fmt::format("working space `{}` is {}, not {}", *id, space->name(), wanted.name()));
    }
    if (s.monitor_profile != "auto") {
        auto space = profile_space(s.monitor_profile);
        if (!space) return std::unexpected(space.error());
        if (!(*space == cms::ColorSpace::Rgb))
            return std::unexpected(fmt::format("monitor profile `{}` is {}, not RGB", s.monitor_profile, space->name()));
    }
    static constexpr std::string_view kIntents[] = {"perceptual", "relative", "saturation", "absolute"};
    if (std::find(std::begin(kIntents), std::end(kIntents), s.intent) == std::end(kIntents))
        return std::unexpected(fmt::format("unknown intent `{}` (perceptual|relative|saturation|absolute)", s.intent));
    return {};
}

}  // namespace lf::engine
