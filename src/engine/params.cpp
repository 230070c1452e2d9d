#include "engine/params.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/saturate.h"
#include "engine/json_util.h"
#include "engine/registry.h"

namespace lf::engine {

namespace {

CommandError invalid(std::string_view cmd, std::string msg) {
    return CommandError::invalid_params(std::string(cmd), std::move(msg));
}

// A JSON number as i64: integers as they are (unsigned ones saturated),
// floats rounded half away from zero and saturated. None for non-numbers and
// non-finite floats.
std::optional<std::int64_t> json_i64(const Json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return saturating_cast<std::int64_t>(std::round(d));
    }
    return std::nullopt;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::expected<float, CommandError> param_number_clamped(std::string_view cmd, std::string_view key, const Json& value,
                                                         float min, float max) {
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        return std::unexpected(invalid(cmd, fmt::format("`{}` must be a number", key)));
    }
    const float f = static_cast<float>(value.get<double>());
    return std::clamp(f, min, max);
}

std::expected<float, CommandError> param_number_or_default(std::string_view cmd, const Json& params,
                                                            std::string_view key, float fallback, float min, float max) {
    const Json& v = json_member(params, key);
    if (v.is_null()) return std::clamp(fallback, min, max);
    return param_number_clamped(cmd, key, v, min, max);
}

std::expected<std::optional<Json>, CommandError> param_object(std::string_view cmd, const Json& params,
                                                               std::string_view key) {
    const Json& v = json_member(params, key);
    if (v.is_null()) return std::optional<Json>{};
    if (v.is_object()) return std::optional<Json>{v};
    return std::unexpected(invalid(cmd, fmt::format("`{}` must be an object", key)));
}

std::expected<bool, CommandError> param_bool(std::string_view cmd, const Json& params, std::string_view key,
                                             bool fallback) {
    const Json& v = json_member(params, key);
    if (v.is_null()) return fallback;
    if (v.is_boolean()) return v.get<bool>();
    return std::unexpected(invalid(cmd, fmt::format("`{}` must be true or false", key)));
}

std::expected<std::optional<std::vector<float>>, CommandError> param_number_array(std::string_view cmd,
                                                                                   const Json& params,
                                                                                   std::string_view key, std::size_t n) {
    const Json& v = json_member(params, key);
    if (v.is_null()) return std::optional<std::vector<float>>{};
    if (!v.is_array() || v.size() != n) {
        return std::unexpected(invalid(cmd, fmt::format("`{}` must be an array of {} numbers", key, n)));
    }
    std::vector<float> out;
    out.reserve(n);
    for (const Json& item : v) {
        auto f = param_number_clamped(cmd, key, item, -1'000'000.0f, 1'000'000.0f);
        if (!f) return std::unexpected(std::move(f.error()));
        out.push_back(*f);
    }
    return std::optional<std::vector<float>>{std::move(out)};
}

std::expected<std::uint32_t, CommandError> param_u32(std::string_view cmd, std::string_view key, const Json& value) {
    if (const auto i = json_index(value); i && *i <= std::numeric_limits<std::uint32_t>::max()) {
        return static_cast<std::uint32_t>(*i);
    }
    return std::unexpected(invalid(
        cmd, fmt::format("`{}` = {} is not a valid id (0..={})", key, json_text(value), std::numeric_limits<std::uint32_t>::max())));
}

std::expected<std::optional<std::int32_t>, CommandError> param_opt_i32(std::string_view cmd, const Json& params,
                                                                        std::string_view key) {
    const auto i = json_i64(json_member(params, key));
    if (!i) return std::optional<std::int32_t>{};
    if (*i < std::numeric_limits<std::int32_t>::min() || *i > std::numeric_limits<std::int32_t>::max()) {
        return std::unexpected(invalid(cmd, fmt::format("`{}` = {} is outside the 32-bit coordinate range", key, *i)));
    }
    return std::optional<std::int32_t>{static_cast<std::int32_t>(*i)};
}

std::optional<std::int64_t> margin_param(const Json& params) { return json_i64(json_member(params, "margin")); }

std::expected<std::int32_t, CommandError> coordinate_param_i32(std::string_view cmd, const Json& params,
                                                                std::string_view key) {
    const auto i = json_i64(json_member(params, key));
    if (!i) return 0;
    if (*i < std::numeric_limits<std::int32_t>::min() || *i > std::numeric_limits<std::int32_t>::max()) {
        return std::unexpected(invalid(cmd, fmt::format("{} must fit in 32 bits", key)));
    }
    return static_cast<std::int32_t>(*i);
}

std::optional<doc::LayerId> layer_param(const Json& params) { return json_index(json_member(params, "layer")); }

std::expected<std::array<float, 3>, CommandError> parse_color_value(std::string_view cmd, std::string_view key,
                                                                    const Json& value) {
    const auto refuse = [&] {
        return std::unexpected(invalid(cmd, fmt::format("`{}` must be \"#rrggbb\" or [r, g, b] in 0..1", key)));
    };
    if (value.is_string()) {
        std::string_view text = value.get_ref<const std::string&>();
        while (!text.empty() && text.front() == '#') text.remove_prefix(1);
        if (text.size() != 6 && text.size() != 8) return refuse();
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        std::array<float, 3> out{};
        for (std::size_t i = 0; i < 3; ++i) {
            const int hi = hex(text[2 * i]), lo = hex(text[2 * i + 1]);
            if (hi < 0 || lo < 0) return refuse();
            out[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return out;
    }
    if (value.is_array() && value.size() >= 3) {
        std::array<float, 3> out{};
        for (std::size_t i = 0; i < 3; ++i) {
            const Json& c = value[i];
            if (!c.is_number() || !std::isfinite(c.get<double>())) return refuse();
            out[i] = std::clamp(static_cast<float>(c.get<double>()), 0.0f, 1.0f);
        }
        return out;
    }
    return refuse();
}

std::expected<std::array<float, 3>, CommandError> param_tint_color(std::string_view cmd, const Json& params,
                                                                   const std::array<float, 3>& fallback) {
    const Json& v = json_member(params, "tintColor");
    if (v.is_null()) return fallback;
    return parse_color_value(cmd, "tintColor", v);
}

// ---- names ----------------------------------------------------------------------------------

std::optional<color::BlendMode> parse_blend_mode(std::string_view name) {
    const auto normalise = [](std::string_view s) {
        std::string out;
        for (char c : s) {
            if (c == ' ' || c == '-' || c == '_' || c == '(' || c == ')') continue;
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        return out;
    };
    const std::string wanted = normalise(name);
    for (std::size_t i = 0; i < color::kBlendModeCount; ++i) {
        const auto mode = static_cast<color::BlendMode>(i);
        if (wanted == normalise(color::display_name(mode)) || wanted == normalise(core::enum_name(mode))) return mode;
    }
    return std::nullopt;
}

std::optional<std::array<float, 4>> parse_hex_rgba(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::array<float, 4> out{0, 0, 0, 1};
    for (std::size_t g = 0; g < text.size() / 2; ++g) {
        const char a = text[2 * g];
        const char b = text[2 * g + 1];
        int value;
        if (a == '+') {
            value = digit(b);
        } else {
            const int hi = digit(a), lo = digit(b);
            value = hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
        }
        if (value < 0) return std::nullopt;
        out[g] = static_cast<float>(value) / 255.0f;
    }
    return out;
}

std::optional<std::uint8_t> parse_align_edge(std::string_view name) {
    static constexpr std::string_view names[] = {"topEdges",  "verticalCenters",   "bottomEdges",
                                                 "leftEdges", "horizontalCenters", "rightEdges"};
    for (std::uint8_t i = 0; i < 6; ++i) {
        if (names[i] == name) return i;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> parse_web_format(std::string_view name) {
    const std::string n = ascii_lower(name);
    if (n == "gif") return 0;
    if (n == "png8" || n == "png-8") return 1;
    if (n == "png" || n == "png24" || n == "png32" || n == "png-24") return 2;
    if (n == "jpg" || n == "jpeg") return 3;
    if (n == "wbmp") return 4;
    if (n == "webp") return 5;
    if (n == "webplossless" || n == "webp-lossless") return 6;
    return std::nullopt;
}

std::optional<ProofSetupChoice> proof_setup_from_name(std::string_view name) {
    if (name == "profile") return ProofSetupChoice{0, std::nullopt};
    if (name == "workingCyanPlate") return ProofSetupChoice{1, 0};
    if (name == "workingMagentaPlate") return ProofSetupChoice{1, 1};
    if (name == "workingYellowPlate") return ProofSetupChoice{1, 2};
    if (name == "workingBlackPlate") return ProofSetupChoice{1, 3};
    if (name == "workingCmyPlate") return ProofSetupChoice{2, std::nullopt};
    if (name == "legacyMacintoshRgb") return ProofSetupChoice{3, std::nullopt};
    if (name == "colorBlindnessProtanopia") return ProofSetupChoice{4, std::nullopt};
    if (name == "colorBlindnessDeuteranopia") return ProofSetupChoice{5, std::nullopt};
    return std::nullopt;
}

std::optional<std::uint8_t> parse_merge_layout(std::string_view name) {
    static constexpr std::string_view names[] = {"auto", "perspective", "cylindrical", "spherical", "collage",
                                                 "reposition"};
    for (std::uint8_t i = 0; i < 6; ++i) {
        if (names[i] == name) return i;
    }
    return std::nullopt;
}

SaveOptions parse_save_options(const Json& params) {
    SaveOptions o;
    if (!params.is_object()) return o;
    if (const Json& q = json_member(params, "quality"); q.is_number() && std::isfinite(q.get<double>())) {
        o.quality = q.get<double>();
    }
    o.tiff_layers = json_member(params, "tiffLayers") == Json(true);
    o.omit_editing_data = json_member(params, "pdfEditing") == Json(false);
    return o;
}

// ---- collectors ------------------------------------------------------------------------------------

std::vector<std::uint64_t> collect_json_ids(const Json& array) {
    std::vector<std::uint64_t> out;
    if (!array.is_array()) return out;
    for (const Json& v : array) {
        if (const auto i = json_index(v)) out.push_back(*i);
    }
    return out;
}

std::vector<std::string> collect_json_strings(const Json& array) {
    std::vector<std::string> out;
    if (!array.is_array()) return out;
    for (const Json& v : array) {
        if (v.is_string()) out.push_back(v.get<std::string>());
    }
    return out;
}

std::vector<double> collect_json_numbers(const Json& array) {
    std::vector<double> out;
    if (!array.is_array()) return out;
    for (const Json& v : array) {
        if (v.is_number()) out.push_back(v.get<double>());
    }
    return out;
}

// ---- list helpers -------------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> effective_shortcuts(
    const std::map<std::string, std::string>& overrides,
    const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& d : command_registry()) {
        const auto it = overrides.find(std::string(d.id));
        if (it != overrides.end()) {
            if (!it->second.empty()) out.emplace_back(std::string(d.id), it->second);
        } else if (d.shortcut) {
            out.emplace_back(std::string(d.id), std::string(*d.shortcut));
        }
    }
    for (const auto& [id, shortcut] : extra) {
        const auto it = overrides.find(id);
        if (it != overrides.end()) {
            if (!it->second.empty()) out.emplace_back(id, it->second);
        } else {
            out.emplace_back(id, shortcut);
        }
    }
    return out;
}

std::vector<std::array<std::int32_t, 4>> web_slice_rects(const std::vector<WebSliceEntry>& entries,
                                                         const std::vector<doc::Slice>& slices,
                                                         std::optional<std::uint32_t> reference, double scale_x,
                                                         double scale_y, std::int32_t canvas_width,
                                                         std::int32_t canvas_height) {
    const auto position = [&](std::uint32_t id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < slices.size(); ++i) {
            if (slices[i].id == id) return i;
        }
        return std::nullopt;
    };
    const std::optional<std::size_t> ref = reference ? position(*reference) : std::nullopt;
    const auto scaled = [](double v) { return saturating_cast<std::int32_t>(std::round(v)); };
    std::vector<std::array<std::int32_t, 4>> out;
    for (const auto& e : entries) {
        const auto at = position(e.slice_id);
        if (!at) continue;
        if (ref && *at <= *ref) continue;
        const std::int32_t x0 = std::max(scaled(e.rect.x0 * scale_x), 0);
        const std::int32_t y0 = std::max(scaled(e.rect.y0 * scale_y), 0);
        const std::int32_t x1 = std::min(scaled(e.rect.x1 * scale_x), canvas_width);
        const std::int32_t y1 = std::min(scaled(e.rect.y1 * scale_y), canvas_height);
        if (x0 >= x1 || y0 >= y1) out.push_back({0, 0, 0, 0});
        else out.push_back({x0, y0, x1, y1});
    }
    return out;
}

std::vector<std::string> pattern_ids_for_names(const std::vector<std::string>& names,
                                               const std::vector<doc::DocumentPattern>& patterns) {
    std::vector<std::string> out;
    for (const auto& n : names) {
        for (const auto& p : patterns) {
            if (p.name == n) {
                out.push_back(p.id);
                break;
            }
        }
    }
    return out;
}

std::vector<doc::DocumentPattern> patterns_missing_from(const std::vector<doc::DocumentPattern>& source,
                                                        const std::vector<doc::DocumentPattern>& destination) {
    std::vector<doc::DocumentPattern> out;
    for (const auto& p : source) {
        const bool present = std::any_of(destination.begin(), destination.end(),
                                         [&](const doc::DocumentPattern& d) { return d.id == p.id; });
        if (!present) out.push_back(p);
    }
    return out;
}

}  // namespace lf::engine
