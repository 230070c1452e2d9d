#include "compose/fx_paint.h"

#include <algorithm>
#include <cmath>

#include "color/convert.h"
#include "compose/context.h"
#include "compose/gradient_ramp.h"
#include "compose/plate_mode.h"
#include "vector/paint.h"

namespace lf::compose::effects {
namespace {

BlendMode effect_mode(BlendMode mode) {
    // An effect's Dissolve blends like Normal; PassThrough means Normal.
    return (mode == BlendMode::Dissolve || mode == BlendMode::PassThrough) ? BlendMode::Normal : mode;
}

std::array<float, 3> composite_rgb(const color::Color& c) {
    if (c.mode == color::ColorMode::Lab) {
        return color::lab_to_srgb(c.c[0] * 100.0f, c.c[1] * 255.0f - 128.0f, c.c[2] * 255.0f - 128.0f);
    }
    return c.to_srgb();
}

void paint_gradient(std::span<Pixel> target, std::span<const float> coverage, const doc::Gradient& g,
                    const PaintPlace& place, BlendMode mode, float opacity) {
    const GradientStops ramp = GradientStops::from_gradient(g);
    const geom::Rect frame = g.align ? place.frame : place.canvas;
    const GradientPlacement pl = normalize_gradient_placement(g.style, g.angle, g.scale, g.offset, frame);
    const std::array<std::int32_t, 4> box{frame.x0, frame.y0, frame.x1, frame.y1};
    const std::int64_t w = std::max<std::int64_t>(place.region.width(), 1);
    const std::size_t n = std::min(target.size(), coverage.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float cov = coverage[i] * opacity;
        if (!(cov > 0.0f)) continue;
        const auto col = static_cast<std::int64_t>(i) % w, row = static_cast<std::int64_t>(i) / w;
        const float x = static_cast<float>(place.region.x0 + col) + 0.5f;
        const float y = static_cast<float>(place.region.y0 + row) + 0.5f;
        const float t = vector::gradient_position(g.style, pl.angle, pl.scale, g.reverse, pl.offset, box, x, y);
        const auto s = ramp.sample(t);
        target[i] = psblend::composite(mode, target[i], {s[0], s[1], s[2], s[3] * cov}, 1.0f);
    }
}

}  // namespace

Rgb effect_rgb(const color::Color& color) {
    const std::uint8_t plate = plate_mode();
    if (plate == 0) return composite_rgb(color);
    const std::array<float, 4> ink =
        color.mode == color::ColorMode::Cmyk ? color.c : color::srgb_to_cmyk(color.to_srgb());
    if (plate == 1) return {1.0f - ink[0], 1.0f - ink[1], 1.0f - ink[2]};
    return {1.0f - ink[3], 1.0f - ink[3], 1.0f - ink[3]};
}

void paint_color(std::span<Pixel> target, std::span<const float> coverage, const Rgb& rgb, BlendMode mode,
                 float opacity) {
    mode = effect_mode(mode);
    const std::size_t n = std::min(target.size(), coverage.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float a = coverage[i] * opacity;
        if (!(a > 0.0f)) continue;
        target[i] = psblend::composite(mode, target[i], {rgb[0], rgb[1], rgb[2], a}, 1.0f);
    }
}

void paint_pattern(std::span<Pixel> target, std::span<const float> coverage, const pattern::Tile* tile,
                   const pattern::Placement& placement, const geom::Rect& region, BlendMode mode, float opacity) {
    if (!tile) return;
    mode = effect_mode(mode);
    const std::int64_t w = std::max<std::int64_t>(region.width(), 1);
    const std::size_t n = std::min(target.size(), coverage.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float a = coverage[i] * opacity;
        if (!(a > 0.0f)) continue;
        const auto col = static_cast<std::int64_t>(i) % w, row = static_cast<std::int64_t>(i) / w;
        const auto uv = placement.map(region.x0 + col, region.y0 + row);
        const Pixel s = tile->sample(uv[0], uv[1]);
        target[i] = psblend::composite(mode, target[i], {s[0], s[1], s[2], s[3] * a}, 1.0f);
    }
}

void paint_pattern(std::span<Pixel> target, std::span<const float> coverage, const PatternCache* patterns,
                   std::string_view id, std::string_view name, const pattern::Placement& placement,
                   const geom::Rect& region, BlendMode mode, float opacity) {
    if (!patterns) return;
    const auto tile = patterns->get(id, name);
    paint_pattern(target, coverage, tile.get(), placement, region, mode, opacity);
}

void paint(std::span<Pixel> target, std::span<const float> coverage, const doc::FxPaint& fx_paint,
           const PaintPlace& place, BlendMode mode, float opacity, const PatternCache* patterns) {
    if (const auto* c = std::get_if<color::Color>(&fx_paint)) {
        paint_color(target, coverage, effect_rgb(*c), mode, opacity);
    } else if (const auto* p = std::get_if<doc::PatternPaint>(&fx_paint)) {
        pattern::Placement pl;
        pl.ox = place.pattern_origin[0];
        pl.oy = place.pattern_origin[1];
        pl.inv_scale = (std::isfinite(p->scale) && p->scale > 0.001f) ? 1.0 / static_cast<double>(p->scale) : 1.0;
        paint_pattern(target, coverage, patterns, p->id, p->name, pl, place.region, mode, opacity);
    } else if (const auto* g = std::get_if<doc::Gradient>(&fx_paint)) {
        paint_gradient(target, coverage, *g, place, effect_mode(mode), opacity);
    }
}

void paint_glow(std::span<Pixel> target, std::span<const float> coverage, const doc::Glow& glow,
                const PaintPlace& place, const PatternCache* patterns) {
    const auto* g = std::get_if<doc::Gradient>(&glow.paint);
    if (!g) {
        paint(target, coverage, glow.paint, place, glow.common.blend, glow.common.opacity, patterns);
        return;
    }
    const GradientStops ramp = GradientStops::from_gradient(*g);
    float gain = 1.0f;
    if (std::isfinite(glow.range)) {
        const float r = std::clamp(glow.range, 0.01f, 1.0f);
        gain = 1.0f / (r * r);
    }
    const BlendMode mode = effect_mode(glow.common.blend);
    const std::size_t n = std::min(target.size(), coverage.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float m = coverage[i];
        const float k = std::min(m * gain, 1.0f) * glow.common.opacity;
        if (!(k > 0.0f)) continue;
        const auto s = ramp.sample(1.0f - std::clamp(m, 0.0f, 1.0f));
        target[i] = psblend::composite(mode, target[i], {s[0], s[1], s[2], s[3] * k}, 1.0f);
    }
}

}  // namespace lf::compose::effects
