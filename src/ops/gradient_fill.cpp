#include "ops/gradient_fill.h"

#include <cmath>

#include "core/parallel.h"

namespace lf::ops {

namespace {

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

namespace {

// What a gradient's position depends on besides the pixel, worked out once.
struct GradientGeometry {
    GradientStyle style;
    float sx, sy, len, ux, uy;
    bool reverse;

    explicit GradientGeometry(const Gradient& g)
        : style(g.style), sx(g.start[0]), sy(g.start[1]), reverse(g.reverse) {
        const float dx = g.end[0] - g.start[0];
        const float dy = g.end[1] - g.start[1];
        len = std::max(std::sqrt(dx * dx + dy * dy), 0.000001f);
        ux = dx / len;
        uy = dy / len;
    }

    float position(std::int32_t x, std::int32_t y) const {
        const float px = (static_cast<float>(x) + 0.5f) - sx;
        const float py = (static_cast<float>(y) + 0.5f) - sy;
        const float along = py * uy + px * ux;
        const float across = ux * py - uy * px;
        float t = 0.0f;
        switch (style) {
            case GradientStyle::Linear: t = along / len; break;
            case GradientStyle::Radial: t = std::sqrt(py * py + px * px) / len; break;
            case GradientStyle::Angle: {
                const float q = std::atan2(across, along) / 6.2831855f;
                t = std::fmod(q, 1.0f);
                if (t < 0.0f) t += 1.0f;
                break;
            }
            case GradientStyle::Reflected: t = std::fabs(along) / len; break;
            case GradientStyle::Diamond: t = (std::fabs(across) + std::fabs(along)) / len; break;
        }
        t = clamp01(t);
        if (reverse) t = 1.0f - t;
        return t;
    }
};

std::array<float, 4> color_at(const Gradient& g, const GradientGeometry& geo, std::int32_t x, std::int32_t y) {
    std::array<float, 4> c = gradient_stop_color(g.stops, geo.position(x, y));
    if (g.dither) {
        const float n = gradient_dither_noise(x, y);
        for (int i = 0; i < 3; ++i) c[i] = clamp01(c[i] + n);
    }
    return c;
}

}  // namespace

float gradient_position(const Gradient& g, std::int32_t x, std::int32_t y) { return GradientGeometry(g).position(x, y); }

std::array<float, 4> gradient_stop_color(std::span<const doc::ColorStop> stops, float t) {
    if (stops.empty()) return {0.0f, 0.0f, 0.0f, 0.0f};
    const auto rgba = [](const doc::ColorStop& s) {
        const std::array<float, 3> srgb = s.color.to_srgb();
        return std::array<float, 4>{srgb[0], srgb[1], srgb[2], s.color.alpha};
    };
    if (stops.size() == 1 || t <= stops[0].position) return rgba(stops[0]);
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (!(stops[i].position >= t)) continue;
        const doc::ColorStop& hi = stops[i];
        const doc::ColorStop& lo = stops[i - 1];
        const float f = hi.position > lo.position ? (t - lo.position) / (hi.position - lo.position) : 0.0f;
        const std::array<float, 4> a = rgba(lo), b = rgba(hi);
        return {a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f,
                a[3] + (b[3] - a[3]) * f};
    }
    return rgba(stops.back());
}

float gradient_dither_noise(std::int32_t x, std::int32_t y) {
    std::uint32_t h = (static_cast<std::uint32_t>(x) * 0x9E3779B1u) ^ (static_cast<std::uint32_t>(y) * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return (static_cast<float>(h & 0xFFFFu) / 65535.0f - 0.5f) / 255.0f;
}

std::array<float, 4> gradient_color_at(const Gradient& g, std::int32_t x, std::int32_t y) {
    return color_at(g, GradientGeometry(g), x, y);
}

std::optional<F32Patch> fill_gradient_tile(const geom::Rect& rect, const GradientParams& p) {
    if (rect.is_empty()) return std::nullopt;
    const raster::Surface& layer = p.layer;
    const std::size_t ch = layer.channel_count();
    const std::size_t w = static_cast<std::size_t>(rect.width());
    std::vector<float> sel;
    if (p.selection) sel = selection_values(*p.selection, rect);
    const GradientGeometry geo(p.gradient);
    std::vector<float> data;
    bool touched = false;
    for (std::int32_t y = rect.y0; y < rect.y1; ++y) {
        for (std::int32_t x = rect.x0; x < rect.x1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y - rect.y0) * w + static_cast<std::size_t>(x - rect.x0);
            const float s = p.selection ? sel[i] : 1.0f;
            const float c = s * p.opacity;
            if (c <= 0.0f) continue;
            if (!touched) {
                data = layer.read_f32(rect);
                touched = true;
            }
            lay_color(layer.format, std::span<float>(data.data() + i * ch, ch), c, color_at(p.gradient, geo, x, y),
                      p.mode, p.preserve_transparency);
        }
    }
    if (!touched) return std::nullopt;
    return F32Patch{rect, std::move(data)};
}

std::vector<F32Patch> fill_gradient(const geom::Rect& area, const GradientParams& params) {
    return patches_per_tile(area, [&](const geom::Rect& r) { return fill_gradient_tile(r, params); });
}

}  // namespace lf::ops
