#include "compose/gradient_fill.h"

#include <algorithm>
#include <cmath>

#include "core/parallel.h"

namespace lf::compose {

namespace {

struct Geometry {
    float cx, cy, a, s, c, chord, len, corner;
};

Geometry geometry_of(const geom::Rect& frame, const GradientPlacement& p) {
    const float bw = frame.x1 > frame.x0 ? static_cast<float>(std::int64_t{frame.x1} - frame.x0) : 1.0f;
    const float bh = frame.y1 > frame.y0 ? static_cast<float>(std::int64_t{frame.y1} - frame.y0) : 1.0f;
    Geometry g;
    g.cx = static_cast<float>(frame.x0) + bw / 2.0f + p.offset[0] * bw;
    g.cy = static_cast<float>(frame.y0) + bh / 2.0f + p.offset[1] * bh;
    g.a = p.angle * 0.017453292f;
    g.s = std::sin(g.a);
    g.c = std::cos(g.a);
    const float k = std::max(p.scale, 0.001f);
    g.chord = std::max(std::min(bw / std::max(std::abs(g.c), 1e-6f), bh / std::max(std::abs(g.s), 1e-6f)), 1.0f) * k;
    g.len = std::max(std::sqrt((g.c * bw) * (g.c * bw) + (g.s * bh) * (g.s * bh)), 1.0f) * k;
    g.corner = 0.5f * (g.c - g.s);
    return g;
}

float t_of(const Geometry& g, std::int32_t x, std::int32_t y, doc::GradientStyle style, bool reverse) {
    const float dx = static_cast<float>(x) + 0.5f - g.cx;
    const float dy = static_cast<float>(y) + 0.5f - g.cy;
    const float along = g.c * dx - g.s * dy;
    const float across = g.s * dx + g.c * dy;
    float t;
    switch (style) {
        case doc::GradientStyle::Linear: t = (along - g.corner) / g.chord + 0.5f; break;
        case doc::GradientStyle::Radial: t = std::sqrt(dx * dx + dy * dy) / (g.len / 2.0f); break;
        case doc::GradientStyle::Angle: {
            t = std::fmod((g.a - std::atan2(-dy, dx)) / 6.2831855f, 1.0f);
            if (t < 0.0f) t += 1.0f;
            break;
        }
        case doc::GradientStyle::Reflected: t = std::abs((along - g.corner) / (g.chord / 2.0f)); break;
        case doc::GradientStyle::Diamond: t = (std::abs(along) + std::abs(across)) / (g.len / 2.0f); break;
        default: t = 0.0f; break;
    }
    t = std::min(1.0f, std::max(0.0f, t));
    return reverse ? 1.0f - t : t;
}

inline float dithered(float v, float n) {
    if (v >= 0.0f && v <= 1.0f) return std::clamp(v + n, 0.0f, 1.0f);
    return v + n;
}

}  // namespace

float gradient_t(std::int32_t x, std::int32_t y, const geom::Rect& frame, const GradientPlacement& placement,
                 doc::GradientStyle style, bool reverse) {
    return t_of(geometry_of(frame, placement), x, y, style, reverse);
}

float dither_noise(std::int32_t x, std::int32_t y) {
    std::uint32_t h = (static_cast<std::uint32_t>(x) * 0x9E3779B1u) ^ (static_cast<std::uint32_t>(y) * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h % 65536u) / 65535.0f;
}

RgbaF32Buffer render_gradient_pixels(const geom::Rect& rect, const geom::Rect& frame, const GradientPlacement& placement,
                                     doc::GradientStyle style, bool reverse, bool dither, const GradientRamp& ramp) {
    RgbaF32Buffer out = RgbaF32Buffer::transparent(rect);
    if (rect.is_empty()) return out;
    const Geometry g = geometry_of(frame, placement);
    const auto w = static_cast<std::size_t>(rect.width());
    core::parallel_for(static_cast<std::size_t>(rect.height()), [&](std::size_t row) {
        const std::int32_t y = rect.y0 + static_cast<std::int32_t>(row);
        Pixel* dst = out.pixels.data() + row * w;
        for (std::size_t j = 0; j < w; ++j) {
            const std::int32_t x = rect.x0 + static_cast<std::int32_t>(j);
            Rgba c = ramp.sample(t_of(g, x, y, style, reverse));
            if (dither) {
                const float n = (dither_noise(x, y) - 0.5f) / 255.0f;
                for (int k = 0; k < 3; ++k) c[k] = dithered(c[k], n);
            }
            dst[j] = c;
        }
    });
    return out;
}

RgbaF32Buffer render_gradient_fill(const doc::Fill& fill, const geom::Rect& rect, const geom::Rect& frame) {
    const auto* g = std::get_if<doc::GradientFill>(&fill);
    if (!g || rect.is_empty()) return RgbaF32Buffer::transparent(rect);
    const GradientRamp ramp = GradientRamp::from_gradient(*g);
    const GradientPlacement p = normalize_gradient_placement(g->style, g->angle, g->scale, g->offset, frame);
    return render_gradient_pixels(rect, frame, p, g->style, g->reverse, g->dither, ramp);
}

}  // namespace lf::compose
