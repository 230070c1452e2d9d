#include "compose/gradient_ramp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "color/convert.h"
#include "compose/plate_mode.h"

namespace lf::compose {

namespace {

// The IEEE total order of f32 as an unsigned key (-NaN first, NaN last, -0 before +0).
std::uint32_t total_order_key(float v) {
    const std::uint32_t b = std::bit_cast<std::uint32_t>(v);
    return (b & 0x80000000u) ? ~b : (b | 0x80000000u);
}

template <class T, class Loc>
void sort_by_location(std::vector<T>& v, Loc loc) {
    std::stable_sort(v.begin(), v.end(),
                     [&](const T& a, const T& b) { return total_order_key(loc(a)) < total_order_key(loc(b)); });
}

// A stop colour on the calling thread's plate.
std::array<float, 3> stop_color(const color::Color& c) {
    const std::uint8_t plate = plate_mode();
    if (plate == 0) {
        if (c.mode == color::ColorMode::Lab)
            return color::lab_to_srgb(c.c[0] * 100.0f, c.c[1] * 255.0f - 128.0f, c.c[2] * 255.0f - 128.0f);
        return c.to_srgb();
    }
    const std::array<float, 4> ink =
        c.mode == color::ColorMode::Cmyk ? std::array<float, 4>{c.c[0], c.c[1], c.c[2], c.c[3]}
                                         : color::srgb_to_cmyk(c.to_srgb());
    if (plate == 1) return {1.0f - ink[0], 1.0f - ink[1], 1.0f - ink[2]};
    return {1.0f - ink[3], 1.0f - ink[3], 1.0f - ink[3]};
}

inline float lerp(float a, float b, float u) { return a + (b - a) * u; }

template <class T, class Loc>
std::size_t count_below(const std::vector<T>& v, float t, Loc loc) {
    return static_cast<std::size_t>(
        std::partition_point(v.begin(), v.end(), [&](const T& s) { return loc(s) < t; }) - v.begin());
}

// Opacity of sorted (location, opacity) pairs at t; 1 without stops.
template <class T, class Loc, class Val>
float opacity_at(const std::vector<T>& stops, float t, Loc loc, Val val) {
    if (stops.empty()) return 1.0f;
    const std::size_t j = count_below(stops, t, loc);
    if (j == 0) return val(stops.front());
    if (j == stops.size()) return val(stops.back());
    const float l0 = loc(stops[j - 1]), l1 = loc(stops[j]);
    const float u = l1 > l0 ? (t - l0) / (l1 - l0) : 0.0f;
    return lerp(val(stops[j - 1]), val(stops[j]), u);
}

// The span and radius of a frame at an angle (f64 or f32 arithmetic).
template <class F>
F span_of(F bw, F bh, F c, F s) {
    return std::max(std::min(bw / std::max(std::abs(c), F(1e-6)), bh / std::max(std::abs(s), F(1e-6))), F(1));
}

}  // namespace

std::optional<GradientRamp> GradientRamp::from_fill(const doc::Fill& fill) {
    const auto* g = std::get_if<doc::GradientFill>(&fill);
    if (!g) return std::nullopt;
    return from_gradient(*g);
}

GradientRamp GradientRamp::from_gradient(const doc::GradientFill& g) {
    GradientRamp ramp;
    ramp.stops.reserve(g.stops.size());
    for (const auto& s : g.stops) {
        const auto rgb = stop_color(s.color);
        ramp.stops.push_back({s.position, rgb[0], rgb[1], rgb[2], s.color.alpha});
    }
    sort_by_location(ramp.stops, [](const Stop& s) { return s.location; });
    for (const auto& o : g.opacity_stops) ramp.opacity.push_back({o.position, o.opacity});
    sort_by_location(ramp.opacity, [](const OpacityStop& s) { return s.location; });
    ramp.midpoints = g.midpoints;
    return ramp;
}

Rgba GradientRamp::sample(float t) const {
    const std::size_t n = stops.size();
    Rgba out{0, 0, 0, 0};
    if (n > 0) {
        const std::size_t i = count_below(stops, t, [](const Stop& s) { return s.location; });
        if (i == 0) {
            out = {stops[0].r, stops[0].g, stops[0].b, stops[0].a};
        } else if (i == n) {
            out = {stops[n - 1].r, stops[n - 1].g, stops[n - 1].b, stops[n - 1].a};
        } else {
            const Stop& a = stops[i - 1];
            const Stop& b = stops[i];
            float u = b.location > a.location ? (t - a.location) / (b.location - a.location) : 0.0f;
            float m = i - 1 < midpoints.size() ? midpoints[i - 1] : 0.5f;
            m = std::clamp(m, 0.05f, 0.95f);
            if (!(std::abs(m - 0.5f) < 1e-6f)) u = u <= m ? u * 0.5f / m : (u - m) * 0.5f / (1.0f - m) + 0.5f;
            out = {lerp(a.r, b.r, u), lerp(a.g, b.g, u), lerp(a.b, b.b, u), lerp(a.a, b.a, u)};
        }
    }
    if (opacity.empty()) return out;
    out[3] *= opacity_at(opacity, t, [](const OpacityStop& s) { return s.location; },
                         [](const OpacityStop& s) { return s.opacity; });
    return out;
}

GradientStops GradientStops::from_gradient(const doc::Gradient& g) {
    GradientStops out;
    for (const auto& s : g.stops) {
        const auto rgb = stop_color(s.color);
        out.colors.push_back({s.position, rgb[0], rgb[1], rgb[2]});
    }
    for (const auto& o : g.opacity_stops) out.opacity.push_back({o.position, o.opacity, 0.0f, 0.0f});
    const auto loc = [](const std::array<float, 4>& s) { return s[0]; };
    sort_by_location(out.colors, loc);
    sort_by_location(out.opacity, loc);
    return out;
}

Rgba GradientStops::sample(float t) const {
    const auto loc = [](const std::array<float, 4>& s) { return s[0]; };
    Rgba out{t, t, t, 1.0f};
    const std::size_t n = colors.size();
    if (n > 0) {
        const std::size_t i = count_below(colors, t, loc);
        const std::array<float, 4>* c = nullptr;
        if (i == 0) c = &colors.front();
        else if (i == n) c = &colors.back();
        if (c) {
            out = {(*c)[1], (*c)[2], (*c)[3], 1.0f};
        } else {
            const auto& a = colors[i - 1];
            const auto& b = colors[i];
            const float u = b[0] > a[0] ? (t - a[0]) / (b[0] - a[0]) : 0.0f;
            out = {lerp(a[1], b[1], u), lerp(a[2], b[2], u), lerp(a[3], b[3], u), 1.0f};
        }
    }
    out[3] = opacity_at(opacity, t, loc, [](const std::array<float, 4>& s) { return s[1]; });
    return out;
}

GradientPlacement normalize_gradient_placement(doc::GradientStyle style, float angle, float scale,
                                               std::array<float, 2> offset, const geom::Rect& frame) {
    const GradientPlacement unchanged{angle, scale, offset};
    if (style != doc::GradientStyle::Linear && style != doc::GradientStyle::Reflected) return unchanged;
    if (!std::isfinite(angle) || !std::isfinite(scale) || !std::isfinite(offset[0]) || !std::isfinite(offset[1]))
        return unchanged;
    const double bw = std::max<double>(std::int64_t{frame.x1} - frame.x0, 1.0);
    const double bh = std::max<double>(std::int64_t{frame.y1} - frame.y0, 1.0);
    const double k = std::max<double>(scale, 0.001);
    const double a = static_cast<double>(angle) * 0.017453292519943295;
    const double s = std::sin(a), c = std::cos(a);
    const double h = span_of(bw, bh, c, s) * k / 2.0;
    const double cx = frame.x0 + bw / 2.0 + static_cast<double>(offset[0]) * bw;
    const double cy = frame.y0 + bh / 2.0 + static_cast<double>(offset[1]) * bh;
    const double dx0 = c * h, dy0 = -s * h;
    const double ex = std::floor(cx + dx0 + 0.0001), ey = std::floor(cy + dy0 + 0.0001);
    double sx, sy, ncx, ncy;
    if (style == doc::GradientStyle::Linear) {
        sx = std::floor(cx - dx0 + 0.0001);
        sy = std::floor(cy - dy0 + 0.0001);
        ncx = (sx + ex) / 2.0;
        ncy = (sy + ey) / 2.0;
    } else {
        sx = ncx = cx;
        sy = ncy = cy;
    }
    const double dx = ex - sx, dy = ey - sy;
    double d = std::hypot(dx, dy);
    if (d < 0.5) return unchanged;
    const double theta = std::atan2(-dy, dx);
    if (style == doc::GradientStyle::Reflected) d *= 2.0;
    const double L2 = span_of(bw, bh, std::cos(theta), std::sin(theta));
    return {static_cast<float>(theta * 57.29577951308232), static_cast<float>(d / L2),
            {offset[0] + static_cast<float>((ncx - cx) / bw), offset[1] + static_cast<float>((ncy - cy) / bh)}};
}

GradientPlacement gradient_placement_from_drag(doc::GradientStyle style, std::array<float, 2> p0,
                                               std::array<float, 2> p1, const geom::Rect& frame,
                                               float current_angle) {
    const float bw = std::max<float>(static_cast<float>(std::int64_t{frame.x1} - frame.x0), 1.0f);
    const float bh = std::max<float>(static_cast<float>(std::int64_t{frame.y1} - frame.y0), 1.0f);
    const float dx = p1[0] - p0[0], dy = p1[1] - p0[1];
    const float d = std::hypot(dx, dy);
    const float angle = d > 0.0001f ? std::atan2(-dy, dx) * 57.29578f : current_angle;
    const float a = angle * 0.017453292f;
    const float s = std::sin(a), c = std::cos(a);
    const float lu = span_of(bw, bh, c, s);
    float unit;
    std::array<float, 2> centre;
    switch (style) {
        case doc::GradientStyle::Linear:
            unit = lu;
            centre = {(p0[0] + p1[0]) / 2.0f, (p0[1] + p1[1]) / 2.0f};
            break;
        case doc::GradientStyle::Reflected:
            unit = lu / 2.0f;
            centre = p0;
            break;
        default:
            unit = std::max(std::sqrt((c * bw) * (c * bw) + (s * bh) * (s * bh)), 1.0f) / 2.0f;
            centre = p0;
            break;
    }
    const std::array<float, 2> offset{(centre[0] - static_cast<float>(frame.x0) - bw / 2.0f) / bw,
                                      (centre[1] - static_cast<float>(frame.y0) - bh / 2.0f) / bh};
    return {angle, std::max(d, 0.5f) / unit, offset};
}

std::array<std::array<float, 2>, 2> gradient_endpoints(doc::GradientStyle style, float angle, float scale,
                                                       std::array<float, 2> offset, const geom::Rect& frame) {
    const float bw = std::max<float>(static_cast<float>(std::int64_t{frame.x1} - frame.x0), 1.0f);
    const float bh = std::max<float>(static_cast<float>(std::int64_t{frame.y1} - frame.y0), 1.0f);
    const float cx = static_cast<float>(frame.x0) + bw / 2.0f + offset[0] * bw;
    const float cy = static_cast<float>(frame.y0) + bh / 2.0f + offset[1] * bh;
    const float a = angle * 0.017453292f;
    const float s = std::sin(a), c = std::cos(a);
    const float k = std::max(scale, 0.001f);
    const float lu = span_of(bw, bh, c, s);
    float h;
    if (style == doc::GradientStyle::Linear || style == doc::GradientStyle::Reflected)
        h = k * lu / 2.0f;
    else
        h = k * std::max(std::sqrt((c * bw) * (c * bw) + (s * bh) * (s * bh)), 1.0f) / 2.0f;
    const std::array<float, 2> end{cx + h * c, cy + h * -s};
    if (style == doc::GradientStyle::Linear) return {{{cx - h * c, cy - h * -s}, end}};
    return {{{cx, cy}, end}};
}

}  // namespace lf::compose
