#include "engine/paint_params.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/saturate.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/layer_param.h"
#include "engine/params.h"
#include "paint/brush_settings_json.h"
#include "paint/stamp_generator.h"

namespace lf::engine {

// ---- availability ------------------------------------------------------------------

std::expected<void, std::string> needs_paintable_layer(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d) return std::unexpected(std::string("no document open"));
    if (const auto* a = std::get_if<AlphaTarget>(&d->channel_view.target); a && a->index < d->doc().channels.size()) {
        return {};
    }
    if (d->doc().quick_mask && std::holds_alternative<CompositeTarget>(d->channel_view.target)) return {};
    const doc::Layer* layer = d->active();
    if (!layer) return std::unexpected(std::string("no active layer"));
    if (layer->is_raster() || layer->mask) return {};
    return std::unexpected(fmt::format("active layer is a {} layer without a mask", doc::content_kind_word(layer->content)));
}

// ---- stroke points -------------------------------------------------------------------

namespace {

std::optional<paint::StrokePoint> point_from_array(const Json& a) {
    if (a.size() < 2 || !a[0].is_number() || !a[1].is_number()) return std::nullopt;
    paint::StrokePoint p;
    p.x = a[0].get<double>();
    p.y = a[1].get<double>();
    const auto f32_at = [&](std::size_t i, float fallback) {
        return i < a.size() && a[i].is_number() ? static_cast<float>(a[i].get<double>()) : fallback;
    };
    p.pressure = f32_at(2, 1);
    p.tilt_x = f32_at(3, 0);
    p.tilt_y = f32_at(4, 0);
    p.rotation = f32_at(5, 0);
    p.time = a.size() > 6 && a[6].is_number() ? a[6].get<double>() : 0.0;
    p.wheel = f32_at(7, 1);
    return p;
}

std::optional<paint::StrokePoint> point_from_object(const Json& o) {
    paint::StrokePoint p;
    bool ok = true;
    const auto f64 = [&](const char* key, double& out) {
        const auto it = o.find(key);
        if (it == o.end()) return;
        if (!it->is_number()) ok = false;
        else out = it->get<double>();
    };
    const auto f32 = [&](const char* key, float& out) {
        double v = out;
        f64(key, v);
        out = static_cast<float>(v);
    };
    f64("x", p.x);
    f64("y", p.y);
    f64("time", p.time);
    f32("pressure", p.pressure);
    f32("tiltX", p.tilt_x);
    f32("tiltY", p.tilt_y);
    f32("rotation", p.rotation);
    f32("wheel", p.wheel);
    if (!ok) return std::nullopt;
    return p;
}

}  // namespace

std::expected<std::vector<paint::StrokePoint>, CommandError> parse_stroke_points(const Json& params,
                                                                                 std::string_view cmd) {
    const Json& list = json_member(params, "points");
    if (!list.is_array()) return std::unexpected(CommandError::invalid_params(std::string(cmd), "missing `points`"));
    std::vector<paint::StrokePoint> points;
    points.reserve(list.size());
    for (const Json& item : list) {
        std::optional<paint::StrokePoint> p;
        if (item.is_array()) p = point_from_array(item);
        else if (item.is_object()) p = point_from_object(item);
        if (p) points.push_back(*p);
    }
    if (points.empty()) return std::unexpected(CommandError::invalid_params(std::string(cmd), "`points` is empty"));
    for (const auto& p : points) {
        // Written so that NaN fails too.
        if (!(std::abs(p.x) <= kMaxStrokeCoordinate) || !(std::abs(p.y) <= kMaxStrokeCoordinate)) {
            return std::unexpected(CommandError::invalid_params(
                std::string(cmd), fmt::format("point coordinates must be finite and within ±{}",
                                              static_cast<std::int64_t>(kMaxStrokeCoordinate))));
        }
    }
    return points;
}

// ---- colours, seed, presets ----------------------------------------------------------------

std::array<float, 4> parse_brush_color(const Json& value, const std::array<float, 4>& fallback) {
    if (value.is_string()) {
        std::string_view text = value.get_ref<const std::string&>();
        while (!text.empty() && text.front() == '#') text.remove_prefix(1);
        if (text.size() != 6 && text.size() != 8) return fallback;
        const auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const auto pair = [&](std::size_t i) -> int {
            const int hi = digit(text[i]), lo = digit(text[i + 1]);
            return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
        };
        std::array<float, 4> out{0, 0, 0, 1};
        for (std::size_t g = 0; g < 3; ++g) {
            const int v = pair(2 * g);
            if (v < 0) return fallback;
            out[g] = static_cast<float>(v) / 255.0f;
        }
        if (text.size() == 8) {
            if (const int a = pair(6); a >= 0) out[3] = static_cast<float>(a) / 255.0f;
        }
        return out;
    }
    if (value.is_array() && value.size() >= 3) {
        std::array<float, 4> out{0, 0, 0, 1};
        const std::size_t n = std::min<std::size_t>(value.size(), 4);
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = value[i].is_number() ? static_cast<float>(value[i].get<double>()) : 0.0f;
        }
        return out;
    }
    return fallback;
}

std::uint64_t stroke_seed_from_points(const Json& params) {
    std::string text;
    if (params.is_object()) {
        if (const auto it = params.find("points"); it != params.end()) text = it->dump();
    }
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return paint::splitmix64(h);
}

const BrushPreset* find_brush_preset(const std::vector<BrushPreset>& presets, std::string_view name) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& p : presets) {
        if (p.name.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) same = fold(p.name[i]) == fold(name[i]);
        if (same) return &p;
    }
    return nullptr;
}

BrushSettings apply_brush_preset(BrushSettings preset, const BrushSettings& current) {
    if (current.protect_texture && current.texture.enabled && preset.texture.enabled) {
        preset.texture.pattern = current.texture.pattern;
        preset.texture.scale = current.texture.scale;
        preset.protect_texture = true;
    }
    BrushSettings out = std::move(preset);
    out.smoothing = current.smoothing;
    const auto& lk = current.locks;
    if (lk.shape_dynamics) out.shape_dynamics = current.shape_dynamics;
    if (lk.scattering) out.scattering = current.scattering;
    if (lk.texture) out.texture = current.texture;
    if (lk.dual_brush) out.dual_brush = current.dual_brush;
    if (lk.color_dynamics) out.color_dynamics = current.color_dynamics;
    if (lk.transfer) out.transfer = current.transfer;
    if (lk.pose) out.pose = current.pose;
    if (lk.noise) out.noise = current.noise;
    if (lk.wet_edges) out.wet_edges = current.wet_edges;
    if (lk.build_up) {
        out.build_up = current.build_up;
        out.build_up_rate = current.build_up_rate;
    }
    if (lk.protect_texture) out.protect_texture = current.protect_texture;
    out.locks = current.locks;
    return out;
}

void merge_json(Json& target, const Json& patch) {
    if (!target.is_object() || !patch.is_object()) {
        target = patch;
        return;
    }
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const auto t = target.find(it.key());
        if (t != target.end() && t->is_object() && it->is_object()) merge_json(*t, *it);
        else target[it.key()] = *it;
    }
}

std::expected<BrushSettings, std::string> brush_settings_from_json(const Json& value) {
    auto read = paint::brush_settings_from_value(value);
    if (!read) return std::unexpected(read.error().message());
    return std::move(*read);
}

std::expected<BrushSettings, CommandError> merge_brush_json(const BrushSettings& settings, const Json& patch,
                                                            std::string_view cmd) {
    const auto holds = [](const Json& object, std::string_view group, std::string_view key) {
        const Json& g = json_member(object, group);
        return g.is_object() && g.contains(key);
    };
    const bool keep_tip = !(patch.is_object() && patch.contains("tip"));
    const bool keep_dual_tip = !holds(patch, "dualBrush", "tip");
    const bool keep_pattern = !holds(patch, "texture", "pattern");

    BrushSettings plain = settings;
    if (keep_tip) plain.tip = paint::RoundTip{};
    if (keep_dual_tip) plain.dual_brush.tip = paint::RoundTip{};
    if (keep_pattern) plain.texture.pattern = paint::ProceduralPattern{};
    Json written = brush_settings_json(plain);
    merge_json(written, patch);

    auto read = brush_settings_from_json(written);
    if (!read) return std::unexpected(CommandError::invalid_params(std::string(cmd), "invalid brush: " + read.error()));
    if (keep_tip) read->tip = settings.tip;
    if (keep_dual_tip) read->dual_brush.tip = settings.dual_brush.tip;
    if (keep_pattern) read->texture.pattern = settings.texture.pattern;
    return std::move(*read);
}

std::expected<void, CommandError> check_brush_size(const BrushSettings& settings, std::string_view cmd) {
    const auto limit = static_cast<int>(kMaxBrushSize);
    if (!(std::isfinite(settings.size) && settings.size <= kMaxBrushSize)) {
        return std::unexpected(CommandError::invalid_params(
            std::string(cmd), fmt::format("brush size must be finite and at most {}", limit)));
    }
    if (settings.dual_brush.enabled &&
        !(std::isfinite(settings.dual_brush.size) && settings.dual_brush.size <= kMaxBrushSize)) {
        return std::unexpected(CommandError::invalid_params(
            std::string(cmd), fmt::format("dual brush size must be finite and at most {}", limit)));
    }
    return {};
}

std::expected<BrushSettings, CommandError> brush_settings_from_params(const Engine& engine, const Json& params,
                                                                      std::string_view cmd) {
    BrushSettings b = engine.tools.brush;
    if (params.is_object()) {
        if (const Json& preset = json_member(params, "preset"); preset.is_string()) {
            const auto& name = preset.get_ref<const std::string&>();
            const BrushPreset* found_preset = find_brush_preset(engine.tools.brush_presets, name);
            if (!found_preset) {
                return std::unexpected(
                    CommandError::invalid_params(std::string(cmd), fmt::format("no brush preset named `{}`", name)));
            }
            b = apply_brush_preset(found_preset->settings, b);
        }
        if (const Json& patch = json_member(params, "brush"); patch.is_object()) {
            auto merged = merge_brush_json(b, patch, cmd);
            if (!merged) return std::unexpected(merged.error());
            b = std::move(*merged);
        }
        const auto number = [&](std::string_view key) -> std::optional<float> {
            const Json& v = json_member(params, key);
            if (!v.is_number()) return std::nullopt;
            return static_cast<float>(v.get<double>());
        };
        // std::clamp keeps NaN, which JSON cannot carry anyway.
        if (const auto v = number("size")) b.size = std::max(*v, 0.5f);
        if (const auto v = number("hardness")) b.hardness = std::clamp(*v, 0.0f, 1.0f);
        if (const auto v = number("opacity")) b.opacity = std::clamp(*v, 0.0f, 1.0f);
        if (const auto v = number("flow")) b.flow = std::clamp(*v, 0.0f, 1.0f);
        if (const auto v = number("spacing")) b.spacing = std::clamp(*v, 0.01f, 10.0f);
        if (const auto v = number("smoothing")) b.smoothing.amount = std::clamp(*v, 0.0f, 1.0f);
    }
    b.color = parse_brush_color(json_member(params, "color"), engine.tools.foreground);
    b.background = engine.tools.background;
    const Json& erase = json_member(params, "erase");
    b.erase = erase.is_boolean() && erase.get<bool>();
    if (const auto seed = json_index(json_member(params, "seed"))) b.seed = *seed;
    else b.seed = stroke_seed_from_points(params);
    if (auto ok = check_brush_size(b, cmd); !ok) return std::unexpected(ok.error());
    return b;
}

void apply_stroke_mode(BrushSettings& settings, const Json& params) {
    if (settings.erase) {
        settings.mode = color::BlendMode::Normal;
        return;
    }
    if (const Json& m = json_member(params, "mode"); m.is_string()) {
        if (const auto mode = parse_blend_mode(m.get_ref<const std::string&>())) settings.mode = *mode;
    }
}

std::expected<BrushSettings, CommandError> pencil_settings_from_params(const Engine& engine, const Json& params) {
    auto b = brush_settings_from_params(engine, params, "paint.pencil");
    if (!b) return b;
    apply_stroke_mode(*b, params);
    b->aliased = b->hardness >= 1;
    if (!json_member(params, "flow").is_number()) b->flow = 1;
    return b;
}

// ---- paint target ----------------------------------------------------------------------

std::expected<PaintTarget, CommandError> resolve_paint_target(const Engine& engine, const Json& params,
                                                              BrushSettings& settings) {
    PaintTarget out;
    out.target = parse_target_param(params);
    if (out.target.kind == TargetKind::Pixels || out.target.kind == TargetKind::Mask) {
        auto layer = layer_param_or_active(engine, params);
        if (!layer) return std::unexpected(layer.error());
        out.layer = *layer;
    }
    if (out.target.kind != TargetKind::Pixels && settings.erase) {
        settings.erase = false;
        settings.color = engine.tools.background;
    }
    if (const Json& z = json_member(params, "zoom"); z.is_number()) out.zoom = static_cast<float>(z.get<double>());
    return out;
}

void pencil_auto_erase(BrushSettings& settings, const raster::Surface& target,
                       std::span<const paint::StrokePoint> points, const std::array<float, 4>& brush_color,
                       const std::array<float, 4>& background) {
    if (points.empty()) return;
    const auto x = saturating_cast<std::int32_t>(std::floor(points.front().x));
    const auto y = saturating_cast<std::int32_t>(std::floor(points.front().y));
    const std::array<float, 4> px = target.pixel_srgb(x, y);
    constexpr float kTolerance = 1.5f / 255.0f;
    if (!(px[3] > 0)) return;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!(std::abs(px[i] - brush_color[i]) < kTolerance)) return;
    }
    settings.color = background;
}

}  // namespace lf::engine
