#include "commands/adjust/adjustment_params.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "cms/lutfile.h"
#include "core/saturate.h"
#include "engine/json_util.h"
#include "engine/params.h"

namespace lf::commands {

namespace {

constexpr std::array<std::string_view, 16> kKindKeys{
    "brightnessContrast", "levels",     "curves",    "exposure",      "vibrance",  "hueSaturation",
    "colorBalance",       "blackWhite", "photoFilter", "channelMixer", "colorLookup", "invert",
    "posterize",          "threshold",  "gradientMap", "selectiveColor"};

constexpr std::array<std::string_view, 17> kDisplayNames{
    "Brightness/Contrast", "Levels",       "Curves",        "Exposure",     "Vibrance",
    "Hue/Saturation",      "Color Balance", "Black & White", "Photo Filter", "Channel Mixer",
    "Color Lookup",        "Invert",       "Posterize",     "Threshold",    "Gradient Map",
    "Selective Color",     "Adjustment"};

struct PhotoFilterPreset {
    std::string_view id;
    std::array<int, 3> rgb;
};
constexpr std::array<PhotoFilterPreset, 20> kPhotoFilters{{
    {"warming85", {236, 138, 0}},  {"warmingLBA", {250, 150, 0}}, {"warming81", {235, 177, 19}},
    {"cooling80", {0, 109, 255}},  {"coolingLBB", {0, 93, 255}},  {"cooling82", {0, 181, 255}},
    {"red", {234, 26, 26}},        {"orange", {243, 132, 23}},    {"yellow", {249, 227, 28}},
    {"green", {25, 201, 25}},      {"cyan", {29, 203, 234}},      {"blue", {29, 53, 234}},
    {"violet", {155, 29, 234}},    {"magenta", {227, 24, 227}},   {"sepia", {172, 122, 51}},
    {"deepRed", {255, 0, 0}},      {"deepBlue", {0, 34, 205}},    {"deepEmerald", {0, 140, 0}},
    {"deepYellow", {255, 213, 0}}, {"underwater", {0, 194, 177}},
}};

using Result = std::expected<doc::Adjustment, CommandError>;

CommandError invalid(std::string_view label, std::string msg) {
    return CommandError::invalid_params(std::string(label), std::move(msg));
}

// params[key] present and not null.
bool has(const Json& params, std::string_view key) { return !json_member(params, key).is_null(); }

template <class T>
const T* base_as(const std::optional<doc::Adjustment>& base) {
    return base ? std::get_if<T>(&*base) : nullptr;
}

// ---- simple kinds -------------------------------------------------------------------

Result brightness_contrast(std::string_view label, const Json& p, const doc::BrightnessContrast* base) {
    doc::BrightnessContrast out = base ? *base : doc::BrightnessContrast{};
    auto legacy = param_bool(label, p, "legacy", out.legacy);
    if (!legacy) return std::unexpected(legacy.error());
    auto brightness = param_number_or_default(label, p, "brightness", out.brightness, -150, 150);
    if (!brightness) return std::unexpected(brightness.error());
    auto contrast = param_number_or_default(label, p, "contrast", out.contrast, *legacy ? -100.0f : -50.0f, 100);
    if (!contrast) return std::unexpected(contrast.error());
    return doc::BrightnessContrast{*brightness, *contrast, *legacy};
}

Result exposure(std::string_view label, const Json& p, const doc::Exposure* base) {
    const doc::Exposure start = base ? *base : doc::Exposure{};
    auto e = param_number_or_default(label, p, "exposure", start.exposure, -20, 20);
    if (!e) return std::unexpected(e.error());
    auto o = param_number_or_default(label, p, "offset", start.offset, -0.5f, 0.5f);
    if (!o) return std::unexpected(o.error());
    auto g = param_number_or_default(label, p, "gamma", start.gamma, 0.01f, 9.99f);
    if (!g) return std::unexpected(g.error());
    return doc::Exposure{*e, *o, *g};
}

Result vibrance(std::string_view label, const Json& p, const doc::Vibrance* base) {
    const doc::Vibrance start = base ? *base : doc::Vibrance{};
    auto v = param_number_or_default(label, p, "vibrance", start.vibrance, -100, 100);
    if (!v) return std::unexpected(v.error());
    auto s = param_number_or_default(label, p, "saturation", start.saturation, -100, 100);
    if (!s) return std::unexpected(s.error());
    return doc::Vibrance{*v, *s};
}

Result posterize(std::string_view label, const Json& p, const doc::Posterize* base) {
    const float start = base ? static_cast<float>(base->levels) : 4.0f;
    auto v = param_number_or_default(label, p, "levels", start, 2, 255);
    if (!v) return std::unexpected(v.error());
    return doc::Posterize{saturating_cast<std::uint32_t>(std::round(*v))};
}

Result threshold(std::string_view label, const Json& p, const doc::Threshold* base) {
    const float start = base ? base->level * 255.0f : 128.0f;
    float level = std::clamp(start, 1.0f, 255.0f);
    if (const Json& v = json_member(p, "level"); !v.is_null()) {
        auto r = param_number_clamped(label, "level", v, 1, 255);
        if (!r) return std::unexpected(r.error());
        level = *r;
    }
    return doc::Threshold{std::round(level) / 255.0f};
}

Result photo_filter(std::string_view label, const Json& p, const doc::PhotoFilter* base) {
    doc::PhotoFilter out = base ? *base : doc::PhotoFilter{};
    float density = out.density * 100.0f;
    if (const Json& f = json_member(p, "filter"); !f.is_null()) {
        if (!f.is_string()) return std::unexpected(invalid(label, "`filter` must be a preset id"));
        const std::string& id = f.get_ref<const std::string&>();
        const auto it = std::find_if(kPhotoFilters.begin(), kPhotoFilters.end(),
                                     [&](const PhotoFilterPreset& pr) { return pr.id == id; });
        if (it == kPhotoFilters.end()) return std::unexpected(invalid(label, fmt::format("unknown filter `{}`", id)));
        for (int i = 0; i < 3; ++i) out.color[static_cast<std::size_t>(i)] = static_cast<float>(it->rgb[static_cast<std::size_t>(i)]) / 255.0f;
    }
    if (const Json& c = json_member(p, "color"); !c.is_null()) {
        auto rgb = parse_color_value(label, "color", c);
        if (!rgb) return std::unexpected(rgb.error());
        out.color = *rgb;
    }
    auto d = param_number_or_default(label, p, "density", density, 0, 100);
    if (!d) return std::unexpected(d.error());
    out.density = *d / 100.0f;
    auto preserve = param_bool(label, p, "preserveLuminosity", out.preserve_luminosity);
    if (!preserve) return std::unexpected(preserve.error());
    out.preserve_luminosity = *preserve;
    return out;
}

Result black_white(std::string_view label, const Json& p, const doc::BlackWhite* base) {
    static constexpr std::array<std::string_view, 6> kKeys{"reds", "yellows", "greens", "cyans", "blues", "magentas"};
    doc::BlackWhite start = base ? *base : doc::BlackWhite{};
    doc::BlackWhite out;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        float w = std::clamp(start.weights[i], -200.0f, 300.0f);
        if (const Json& v = json_member(p, kKeys[i]); !v.is_null()) {
            auto r = param_number_clamped(label, kKeys[i], v, -200, 300);
            if (!r) return std::unexpected(r.error());
            w = *r;
        }
        out.weights[i] = w;
    }
    auto tint_color = param_tint_color(label, p, start.tint ? *start.tint : doc::kDefaultBlackWhiteTint);
    if (!tint_color) return std::unexpected(tint_color.error());
    auto tint = param_bool(label, p, "tint", start.tint.has_value());
    if (!tint) return std::unexpected(tint.error());
    if (*tint) out.tint = *tint_color;
    return out;
}

Result color_balance(std::string_view label, const Json& p, const doc::ColorBalance* base) {
    doc::ColorBalance out = base ? *base : doc::ColorBalance{};
    const std::array<std::pair<std::string_view, std::array<float, 3>*>, 3> tones{
        {{"shadows", &out.shadows}, {"midtones", &out.midtones}, {"highlights", &out.highlights}}};
    for (const auto& [key, tone] : tones) {
        auto list = param_number_array(label, p, key, 3);
        if (!list) return std::unexpected(list.error());
        if (*list) {
            for (std::size_t i = 0; i < 3; ++i) (*tone)[i] = std::clamp((**list)[i], -100.0f, 100.0f);
        }
    }
    auto preserve = param_bool(label, p, "preserveLuminosity", out.preserve_luminosity);
    if (!preserve) return std::unexpected(preserve.error());
    out.preserve_luminosity = *preserve;
    return out;
}

// ---- levels and curves --------------------------------------------------------------

std::span<const std::string_view> channel_names(doc::ChannelSpace space) {
    static constexpr std::array<std::string_view, 3> kRgb{"red", "green", "blue"};
    static constexpr std::array<std::string_view, 4> kCmyk{"cyan", "magenta", "yellow", "black"};
    static constexpr std::array<std::string_view, 3> kLab{"lightness", "a", "b"};
    switch (space) {
        case doc::ChannelSpace::Cmyk: return kCmyk;
        case doc::ChannelSpace::Lab: return kLab;
        default: return kRgb;
    }
}

doc::ChannelSpace infer_channel_space(const Json& p, std::optional<doc::ChannelSpace> base, color::ColorMode mode) {
    const auto any = [&](std::initializer_list<std::string_view> keys) {
        return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return has(p, k); });
    };
    if (any({"cyan", "magenta", "yellow", "black"})) return doc::ChannelSpace::Cmyk;
    if (any({"a", "b"})) return doc::ChannelSpace::Lab;
    const bool rgb = any({"red", "green", "blue"});
    if (has(p, "lightness") && !rgb) return doc::ChannelSpace::Lab;
    if (rgb) return doc::ChannelSpace::Rgb;
    if (base) return *base;
    return doc::channel_space_for(mode);
}

std::expected<doc::LevelsChannel, CommandError> levels_channel(std::string_view label, const Json& scope,
                                                              const doc::LevelsChannel& base) {
    auto in_black = param_number_or_default(label, scope, "inBlack", base.in_black * 255.0f, 0, 253);
    if (!in_black) return std::unexpected(in_black.error());
    auto in_white = param_number_or_default(label, scope, "inWhite", base.in_white * 255.0f, 2, 255);
    if (!in_white) return std::unexpected(in_white.error());
    auto gamma = param_number_or_default(label, scope, "gamma", base.gamma, 0.01f, 9.99f);
    if (!gamma) return std::unexpected(gamma.error());
    auto out_black = param_number_or_default(label, scope, "outBlack", base.out_black * 255.0f, 0, 255);
    if (!out_black) return std::unexpected(out_black.error());
    auto out_white = param_number_or_default(label, scope, "outWhite", base.out_white * 255.0f, 0, 255);
    if (!out_white) return std::unexpected(out_white.error());
    const float white = std::max(*in_white, *in_black + 2.0f);
    return doc::LevelsChannel{*in_black / 255.0f, white / 255.0f, *gamma, *out_black / 255.0f, *out_white / 255.0f};
}

Result levels(std::string_view label, const Json& p, const doc::Levels* base, color::ColorMode mode) {
    doc::LevelsChannel master;
    std::array<doc::LevelsChannel, 4> ch{};
    std::optional<doc::ChannelSpace> base_space;
    if (base) {
        master = base->master;
        ch = {base->per_channel[0], base->per_channel[1], base->per_channel[2], base->black};
        base_space = base->space;
    }
    const doc::ChannelSpace space = infer_channel_space(p, base_space, mode);
    if (base && base->space != space) ch = {};
    if (space == doc::ChannelSpace::Lab) {
        auto top = levels_channel(label, p, ch[0]);
        if (!top) return std::unexpected(top.error());
        ch[0] = *top;
    } else {
        auto top = levels_channel(label, p, master);
        if (!top) return std::unexpected(top.error());
        master = *top;
        auto gray = param_object(label, p, "gray");
        if (!gray) return std::unexpected(gray.error());
        if (*gray) {
            auto g = levels_channel(label, **gray, master);
            if (!g) return std::unexpected(g.error());
            master = *g;
        }
    }
    const auto names = channel_names(space);
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto obj = param_object(label, p, names[i]);
        if (!obj) return std::unexpected(obj.error());
        if (*obj) {
            auto c = levels_channel(label, **obj, ch[i]);
            if (!c) return std::unexpected(c.error());
            ch[i] = *c;
        }
    }
    doc::Levels out;
    out.master = master;
    out.per_channel = {ch[0], ch[1], ch[2]};
    out.space = space;
    out.black = space == doc::ChannelSpace::Cmyk ? ch[3] : doc::LevelsChannel{};
    return out;
}

std::expected<std::vector<doc::CurvePoint>, CommandError> curve_points(std::string_view label, std::string_view key,
                                                                      const Json& value) {
    const auto refuse = [&] {
        return std::unexpected(
            invalid(label, fmt::format("`{}` must be an array of 2..={} [input, output] pairs in 0..255", key, 19)));
    };
    if (!value.is_array() || value.size() < 2 || value.size() > 64) return refuse();
    std::vector<doc::CurvePoint> points;
    points.reserve(value.size());
    for (const Json& item : value) {
        if (!item.is_array() || item.size() != 2) return refuse();
        std::array<float, 2> v{};
        for (std::size_t i = 0; i < 2; ++i) {
            const Json& n = item[i];
            if (!n.is_number() || !std::isfinite(n.get<double>())) return refuse();
            v[i] = std::clamp(static_cast<float>(n.get<double>()), 0.0f, 255.0f) / 255.0f;
        }
        points.push_back({v[0], v[1]});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const doc::CurvePoint& a, const doc::CurvePoint& b) { return a.input < b.input; });
    std::vector<doc::CurvePoint> kept;
    constexpr float kMinStep = 0.5f / 255.0f;
    for (const doc::CurvePoint& pt : points) {
        if (!kept.empty() && pt.input - kept.back().input < kMinStep) continue;
        kept.push_back(pt);
    }
    if (kept.size() < 2 || kept.size() > 19) return refuse();
    return kept;
}

Result curves(std::string_view label, const Json& p, const doc::Curves* base, color::ColorMode mode) {
    std::vector<doc::CurvePoint> master = doc::identity_curve();
    std::array<std::vector<doc::CurvePoint>, 4> ch{doc::identity_curve(), doc::identity_curve(), doc::identity_curve(),
                                                  doc::identity_curve()};
    std::optional<doc::ChannelSpace> base_space;
    if (base) {
        master = base->master;
        ch = {base->per_channel[0], base->per_channel[1], base->per_channel[2],
              base->black.empty() ? doc::identity_curve() : base->black};
        base_space = base->space;
    }
    const doc::ChannelSpace space = infer_channel_space(p, base_space, mode);
    if (base && base->space != space) {
        ch = {doc::identity_curve(), doc::identity_curve(), doc::identity_curve(), doc::identity_curve()};
    }
    const Json* composite = nullptr;
    if (has(p, "points")) composite = &json_member(p, "points");
    else if (has(p, "gray")) composite = &json_member(p, "gray");
    if (composite) {
        auto c = curve_points(label, "points", *composite);
        if (!c) return std::unexpected(c.error());
        if (space == doc::ChannelSpace::Lab) ch[0] = std::move(*c);
        else master = std::move(*c);
    }
    const auto names = channel_names(space);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!has(p, names[i])) continue;
        auto c = curve_points(label, names[i], json_member(p, names[i]));
        if (!c) return std::unexpected(c.error());
        ch[i] = std::move(*c);
    }
    doc::Curves out;
    out.master = std::move(master);
    out.per_channel = {std::move(ch[0]), std::move(ch[1]), std::move(ch[2])};
    out.space = space;
    const bool identity_black = ch[3] == doc::identity_curve();
    out.black = space == doc::ChannelSpace::Cmyk && !identity_black ? std::move(ch[3]) : std::vector<doc::CurvePoint>{};
    return out;
}

// ---- hue/saturation, channel mixer, gradient map ------------------------------------

Result hue_saturation(std::string_view label, const Json& p, const doc::HueSaturation* base) {
    static constexpr std::array<std::string_view, 6> kRanges{"reds", "yellows", "greens", "cyans", "blues", "magentas"};
    doc::HueSaturation out = base ? *base : doc::HueSaturation{};
    auto colorize = param_bool(label, p, "colorize", out.colorize);
    if (!colorize) return std::unexpected(colorize.error());
    out.colorize = *colorize;
    if (*colorize) {
        float hue = std::fmod(out.hue, 360.0f);
        if (hue < 0) hue += 360.0f;
        hue = std::clamp(hue, 0.0f, 360.0f);
        if (const Json& v = json_member(p, "hue"); !v.is_null()) {
            auto r = param_number_clamped(label, "hue", v, 0, 360);
            if (!r) return std::unexpected(r.error());
            hue = *r;
        }
        out.hue = hue;
        auto s = param_number_or_default(label, p, "saturation", out.saturation, 0, 100);
        if (!s) return std::unexpected(s.error());
        out.saturation = *s;
    } else {
        auto h = param_number_or_default(label, p, "hue", out.hue, -180, 180);
        if (!h) return std::unexpected(h.error());
        out.hue = *h;
        auto s = param_number_or_default(label, p, "saturation", out.saturation, -100, 100);
        if (!s) return std::unexpected(s.error());
        out.saturation = *s;
    }
    auto l = param_number_or_default(label, p, "lightness", out.lightness, -100, 100);
    if (!l) return std::unexpected(l.error());
    out.lightness = *l;
    for (std::size_t i = 0; i < kRanges.size(); ++i) {
        auto obj = param_object(label, p, kRanges[i]);
        if (!obj) return std::unexpected(obj.error());
        if (!*obj) continue;
        const Json& scope = **obj;
        doc::HueRange& r = out.ranges[i];
        auto h = param_number_or_default(label, scope, "hue", r.hue, -180, 180);
        if (!h) return std::unexpected(h.error());
        auto s = param_number_or_default(label, scope, "saturation", r.saturation, -100, 100);
        if (!s) return std::unexpected(s.error());
        auto li = param_number_or_default(label, scope, "lightness", r.lightness, -100, 100);
        if (!li) return std::unexpected(li.error());
        auto bounds = param_number_array(label, scope, "range", 4);
        if (!bounds) return std::unexpected(bounds.error());
        r.hue = *h;
        r.saturation = *s;
        r.lightness = *li;
        if (*bounds) r.bounds = doc::HueRange::normalized({(**bounds)[0], (**bounds)[1], (**bounds)[2], (**bounds)[3]});
    }
    return out;
}

std::array<float, 4> mixer_row(const std::vector<float>& v) {
    std::array<float, 4> row{};
    for (std::size_t i = 0; i < 4; ++i) row[i] = std::clamp(v[i], -200.0f, 200.0f) / 100.0f;
    return row;
}

Result channel_mixer(std::string_view label, const Json& p, const doc::ChannelMixer* base) {
    const doc::ChannelMixer start = base ? *base : doc::ChannelMixer{};
    doc::ChannelMixer out = start;
    auto mono = param_bool(label, p, "monochrome", start.monochrome);
    if (!mono) return std::unexpected(mono.error());
    out.monochrome = *mono;
    const bool has_gray_key = p.is_object() && p.contains("gray");
    if (*mono && !start.monochrome && !has_gray_key) out.matrix[0] = doc::kDefaultMonochromeMix;
    static constexpr std::array<std::string_view, 3> kRows{"red", "green", "blue"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto row = param_number_array(label, p, kRows[i], 4);
        if (!row) return std::unexpected(row.error());
        if (*row) out.matrix[i] = mixer_row(**row);
    }
    auto gray = param_number_array(label, p, "gray", 4);
    if (!gray) return std::unexpected(gray.error());
    if (*gray) out.matrix[0] = mixer_row(**gray);
    if (!(out.matrix == start.matrix) || out.monochrome != start.monochrome) out.cmyk.reset();
    return out;
}

std::expected<std::vector<doc::GradientMapStop>, CommandError> gradient_map_stops(std::string_view label,
                                                                                 const Json& value) {
    const auto refuse = [&] {
        return std::unexpected(invalid(label, "`stops` must be an array of 2..=64 [location 0..1, colour] pairs"));
    };
    if (!value.is_array() || value.size() < 2 || value.size() > 64) return refuse();
    std::vector<doc::GradientMapStop> stops;
    for (const Json& item : value) {
        const Json* loc = nullptr;
        const Json* col = nullptr;
        if (item.is_array() && item.size() == 2) {
            loc = &item[0];
            col = &item[1];
        } else if (item.is_object() && item.contains("location") && item.contains("color")) {
            loc = &item["location"];
            col = &item["color"];
        } else {
            return refuse();
        }
        if (!loc->is_number() || !std::isfinite(loc->get<double>())) return refuse();
        auto rgb = parse_color_value(label, "stops", *col);
        if (!rgb) return std::unexpected(rgb.error());
        stops.push_back({std::clamp(static_cast<float>(loc->get<double>()), 0.0f, 1.0f), *rgb});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const doc::GradientMapStop& a, const doc::GradientMapStop& b) { return a.location < b.location; });
    return stops;
}

Result gradient_map(std::string_view label, const Json& p, const doc::GradientMap* base) {
    doc::GradientMap out = base ? *base : doc::GradientMap{};
    if (const Json& v = json_member(p, "stops"); !v.is_null()) {
        auto stops = gradient_map_stops(label, v);
        if (!stops) return std::unexpected(stops.error());
        out.set_stops(std::move(*stops));
    }
    auto reverse = param_bool(label, p, "reverse", out.reverse);
    if (!reverse) return std::unexpected(reverse.error());
    auto dither = param_bool(label, p, "dither", out.dither);
    if (!dither) return std::unexpected(dither.error());
    out.reverse = *reverse;
    out.dither = *dither;
    return out;
}

// ---- selective colour and colour lookup ---------------------------------------------

doc::SelectiveColor selective_color(const Json& p, const doc::SelectiveColor* base) {
    static constexpr std::array<std::string_view, 9> kRanges{"reds",     "yellows", "greens",   "cyans", "blues",
                                                             "magentas", "whites",  "neutrals", "blacks"};
    doc::SelectiveColor out = base ? *base : doc::SelectiveColor{};
    if (!p.is_object()) return out;
    if (const Json& m = json_member(p, "method"); m.is_string()) out.relative = m.get_ref<const std::string&>() != "absolute";
    if (const Json& r = json_member(p, "relative"); r.is_boolean()) out.relative = r.get<bool>();
    const auto component = [](const Json& v) {
        return std::clamp(static_cast<float>(v.get<double>()), -100.0f, 100.0f);
    };
    for (std::size_t i = 0; i < kRanges.size(); ++i) {
        const Json& a = json_member(p, kRanges[i]);
        if (!a.is_array()) continue;
        for (std::size_t k = 0; k < 4 && k < a.size(); ++k) out.adjustments[i][k] = a[k].is_number() ? component(a[k]) : 0.0f;
    }
    const Json& colors = json_member(p, "colors");
    if (!colors.is_string()) return out;
    const auto it = std::find(kRanges.begin(), kRanges.end(), colors.get_ref<const std::string&>());
    if (it == kRanges.end()) return out;
    auto& entry = out.adjustments[static_cast<std::size_t>(it - kRanges.begin())];
    static constexpr std::array<std::string_view, 4> kInks{"cyan", "magenta", "yellow", "black"};
    for (std::size_t k = 0; k < 4; ++k) {
        if (const Json& v = json_member(p, kInks[k]); v.is_number()) entry[k] = component(v);
    }
    return out;
}

std::string_view last_path_component(std::string_view name) {
    const auto at = name.find_last_of("/\\");
    return at == std::string_view::npos ? name : name.substr(at + 1);
}

void take_table(doc::ColorLookup& out, const cms::ColorLookupTable& table, std::string name) {
    out.name = std::move(name);
    out.lut = doc::SharedFloats(table.data);
    out.size = static_cast<std::uint32_t>(table.size);
}

std::expected<doc::ColorLookup, std::string> color_lookup(const Json& p, const doc::ColorLookup* base) {
    doc::ColorLookup out = base ? *base : doc::ColorLookup{};
    if (!p.is_object() || p.empty()) return out;
    if (const Json& lut = json_member(p, "lut"); lut.is_string()) {
        const std::string& id = lut.get_ref<const std::string&>();
        if (id.empty() || id == "none") {
            out.lut.reset();
            out.size = 0;
            out.name.clear();
        } else if (auto look = cms::builtin_look(id)) {
            take_table(out, *look, look->title);
        } else {
            std::string ids;
            for (const auto& info : cms::builtin_looks()) {
                if (!ids.empty()) ids += ", ";
                ids += info.key;
            }
            return std::unexpected(fmt::format("unknown look `{}` (built-ins: {})", id, ids));
        }
    }
    if (const Json& data = json_member(p, "data"); data.is_string()) {
        const Json& fn = json_member(p, "fileName");
        const std::string file_name = fn.is_string() ? fn.get<std::string>() : std::string("lut.cube");
        const std::string& text = data.get_ref<const std::string&>();
        auto table = cms::load_color_lookup(
            file_name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        if (!table) return std::unexpected(table.error());
        take_table(out, *table, std::string(last_path_component(file_name)));
    }
    if (const Json& file = json_member(p, "file"); file.is_string() && !file.get_ref<const std::string&>().empty()) {
        const std::string& path = file.get_ref<const std::string&>();
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::unexpected(fmt::format("can't read {}", path));
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::unexpected(fmt::format("can't read {}", path));
        auto table = cms::load_color_lookup(path, bytes);
        if (!table) return std::unexpected(fmt::format("{}: {}", path, table.error()));
        take_table(out, *table, std::string(last_path_component(path)));
    }
    if (const Json& v = json_member(p, "interpolation"); v.is_string()) {
        out.tetrahedral = v.get_ref<const std::string&>() == "tetrahedral";
    }
    if (const Json& v = json_member(p, "tetrahedral"); v.is_boolean()) out.tetrahedral = v.get<bool>();
    if (const Json& v = json_member(p, "dither"); v.is_boolean()) out.dither = v.get<bool>();
    return out;
}

}  // namespace

std::optional<std::string_view> adjustment_kind_key(std::size_t kind) {
    if (kind >= kKindKeys.size()) return std::nullopt;
    return kKindKeys[kind];
}

std::optional<std::string_view> adjustment_kind_key(const doc::Adjustment& adjustment) {
    return adjustment_kind_key(adjustment.index());
}

std::string_view adjustment_display_name(const doc::Adjustment& adjustment) {
    return kDisplayNames[std::min(adjustment.index(), kDisplayNames.size() - 1)];
}

std::expected<doc::Adjustment, CommandError> parse_adjustment_params(std::string_view kind, const Json& params,
                                                                     const std::optional<doc::Adjustment>& base,
                                                                     color::ColorMode mode) {
    const std::string label = fmt::format("adjustment `{}`", kind);
    if (!params.is_null() && !params.is_object()) return std::unexpected(invalid(label, "params must be an object"));
    const Json empty = Json::object();
    const Json& p = params.is_null() ? empty : params;
    const auto it = std::find(kKindKeys.begin(), kKindKeys.end(), kind);
    if (it == kKindKeys.end()) {
        return std::unexpected(invalid("adjustment", fmt::format("unknown adjustment kind `{}`", kind)));
    }
    switch (static_cast<std::size_t>(it - kKindKeys.begin())) {
        case 0: return brightness_contrast(label, p, base_as<doc::BrightnessContrast>(base));
        case 1: return levels(label, p, base_as<doc::Levels>(base), mode);
        case 2: return curves(label, p, base_as<doc::Curves>(base), mode);
        case 3: return exposure(label, p, base_as<doc::Exposure>(base));
        case 4: return vibrance(label, p, base_as<doc::Vibrance>(base));
        case 5: return hue_saturation(label, p, base_as<doc::HueSaturation>(base));
        case 6: return color_balance(label, p, base_as<doc::ColorBalance>(base));
        case 7: return black_white(label, p, base_as<doc::BlackWhite>(base));
        case 8: return photo_filter(label, p, base_as<doc::PhotoFilter>(base));
        case 9: return channel_mixer(label, p, base_as<doc::ChannelMixer>(base));
        case 10: {
            auto r = color_lookup(p, base_as<doc::ColorLookup>(base));
            if (!r) return std::unexpected(invalid(label, std::move(r.error())));
            return std::move(*r);
        }
        case 11: return doc::Invert{};
        case 12: return posterize(label, p, base_as<doc::Posterize>(base));
        case 13: return threshold(label, p, base_as<doc::Threshold>(base));
        case 14: return gradient_map(label, p, base_as<doc::GradientMap>(base));
        default: return selective_color(p, base_as<doc::SelectiveColor>(base));
    }
}

Json adjustment_settings_keys(const Json& params) {
    Json out = Json::object();
    if (!params.is_object()) return out;
    for (auto it = params.begin(); it != params.end(); ++it) {
        const std::string& k = it.key();
        if (k == "layer" || k == "channel" || k == "coalesce" || k == "targetChannel" || k.starts_with("__")) continue;
        out[k] = it.value();
    }
    return out;
}

}  // namespace lf::commands
