#include "vector/paint.h"

#include <algorithm>
#include <cmath>

#include "core/saturate.h"
#include "vector/sort.h"

namespace lf::vector {
namespace {

std::int32_t round_box_edge(double v, bool up) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -1e9, 1e9);
    return saturating_cast<std::int32_t>(up ? std::ceil(v) : std::floor(v));
}

Rgba srgba(const color::Color& c) {
    const auto rgb = c.to_srgb();
    return {rgb[0], rgb[1], rgb[2], c.alpha};
}

template <class T, class Position>
std::size_t count_below(std::span<const T> items, float t, Position position) {
    std::size_t n = 0;
    for (const T& item : items) n += position(item) < t ? 1 : 0;
    return n;
}

}  // namespace

ResolvedPaint resolve_paint(const doc::Fill& fill, const std::array<double, 4>& box) {
    if (const auto* solid = std::get_if<doc::SolidFill>(&fill)) return SolidPaint{srgba(solid->color)};
    const auto* g = std::get_if<doc::GradientFill>(&fill);
    if (!g) return NoPaint{};
    GradientPaint p;
    p.stops.reserve(g->stops.size());
    for (const auto& s : g->stops) p.stops.push_back({s.position, srgba(s.color)});
    stable_sort_by(p.stops, [](const PaintStop& s) { return static_cast<double>(s.position); });
    p.opacity_stops = g->opacity_stops;
    stable_sort_by(p.opacity_stops, [](const doc::OpacityStop& s) { return static_cast<double>(s.position); });
    p.midpoints = g->midpoints;
    p.offset = g->offset;
    p.angle = g->angle;
    p.scale = g->scale;
    p.reverse = g->reverse;
    p.style = g->style;
    p.box = {round_box_edge(box[0], false), round_box_edge(box[1], false), round_box_edge(box[2], true),
             round_box_edge(box[3], true)};
    return p;
}

float gradient_position(doc::GradientStyle style, float angle, float scale, bool reverse, std::array<float, 2> offset,
                        const std::array<std::int32_t, 4>& box, float x, float y) {
    const float a = angle * 0.017453292f;
    const float s = std::sin(a), c = std::cos(a);
    const float w = box[2] > box[0] ? static_cast<float>(std::int64_t{box[2]} - box[0]) : 1.0f;
    const float h = box[3] > box[1] ? static_cast<float>(std::int64_t{box[3]} - box[1]) : 1.0f;
    const float ox = static_cast<float>(box[0]) + 0.5f * w + offset[0] * w;
    const float oy = static_cast<float>(box[1]) + 0.5f * h + offset[1] * h;
    const float dx = x - ox, dy = y - oy;
    const float u = c * dx - s * dy;
    const float v = s * dx + c * dy;
    const float sc = std::max(scale, 0.001f);
    const float span = sc * std::max(std::min(w / std::max(std::abs(c), 1e-6f), h / std::max(std::abs(s), 1e-6f)), 1.0f);
    const float radius = 0.5f * sc * std::max(std::sqrt((c * w) * (c * w) + (s * h) * (s * h)), 1.0f);
    const float bias = 0.5f * (c - s);
    float t = 0.0f;
    switch (style) {
        case doc::GradientStyle::Linear: t = (u - bias) / span + 0.5f; break;
        case doc::GradientStyle::Radial: t = std::sqrt(dx * dx + dy * dy) / radius; break;
        case doc::GradientStyle::Angle:
            t = std::fmod((a - std::atan2(-dy, dx)) / 6.2831855f, 1.0f);
            if (t < 0.0f) t += 1.0f;
            break;
        case doc::GradientStyle::Reflected: t = std::abs((u - bias) / (0.5f * span)); break;
        case doc::GradientStyle::Diamond: t = (std::abs(u) + std::abs(v)) / radius; break;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    return reverse ? 1.0f - t : t;
}

Rgba gradient_colour(std::span<const PaintStop> stops, std::span<const float> midpoints,
                     std::span<const doc::OpacityStop> opacity_stops, float t) {
    if (stops.empty()) return {0, 0, 0, 0};
    const std::size_t k = count_below(stops, t, [](const PaintStop& s) { return s.position; });
    Rgba out;
    if (k == 0) {
        out = stops.front().color;
    } else if (k == stops.size()) {
        out = stops.back().color;
    } else {
        const PaintStop& s0 = stops[k - 1];
        const PaintStop& s1 = stops[k];
        const float u = s0.position < s1.position ? (t - s0.position) / (s1.position - s0.position) : 0.0f;
        const float m = std::clamp(k - 1 < midpoints.size() ? midpoints[k - 1] : 0.5f, 0.05f, 0.95f);
        float f;
        if (std::abs(m - 0.5f) < 1e-6f) f = u;
        else if (u <= m) f = 0.5f * u / m;
        else f = 0.5f + 0.5f * (u - m) / (1.0f - m);
        for (int i = 0; i < 4; ++i) out[i] = s0.color[i] + f * (s1.color[i] - s0.color[i]);
    }
    if (!opacity_stops.empty()) {
        const std::size_t j = count_below(opacity_stops, t, [](const doc::OpacityStop& s) { return s.position; });
        float o;
        if (j == 0) {
            o = opacity_stops.front().opacity;
        } else if (j == opacity_stops.size()) {
            o = opacity_stops.back().opacity;
        } else {
            const auto& a = opacity_stops[j - 1];
            const auto& b = opacity_stops[j];
            const float u = a.position < b.position ? (t - a.position) / (b.position - a.position) : 0.0f;
            o = a.opacity + (b.opacity - a.opacity) * u;
        }
        out[3] *= o;
    }
    return out;
}

Rgba paint_colour_at(const ResolvedPaint& paint, std::int32_t x, std::int32_t y) {
    if (const auto* solid = std::get_if<SolidPaint>(&paint)) return solid->color;
    if (const auto* g = std::get_if<GradientPaint>(&paint)) {
        const float t = gradient_position(g->style, g->angle, g->scale, g->reverse, g->offset, g->box,
                                          static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        return gradient_colour(g->stops, g->midpoints, g->opacity_stops, t);
    }
    return {0, 0, 0, 0};
}

}  // namespace lf::vector
