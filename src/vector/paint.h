#pragma once
// Paints prepared for per-pixel use: a Fill with its colours converted to sRGB
// once and its stops sorted, and the evaluation of gradients (position of a
// point along the gradient, colour at a position). All gradient arithmetic is
// f32; callers evaluate pixel (x, y) at its centre (x + 0.5, y + 0.5).

#include <array>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "core/reflect.h"
#include "doc/fill.h"

namespace lf::vector {

using Rgba = std::array<float, 4>;  // straight sRGB red, green, blue, alpha

struct NoPaint {
    bool operator==(const NoPaint&) const = default;
};
LF_REFLECT(NoPaint)

struct SolidPaint {
    Rgba color{0, 0, 0, 0};
    bool operator==(const SolidPaint&) const = default;
};
LF_REFLECT(SolidPaint, color)

struct PaintStop {
    float position = 0;
    Rgba color{0, 0, 0, 0};
    bool operator==(const PaintStop&) const = default;
};
LF_REFLECT(PaintStop, position, color)

struct GradientPaint {
    std::vector<PaintStop> stops;                  // sorted by position
    std::vector<float> midpoints;                  // one per gap; missing ones count as 0.5
    std::vector<doc::OpacityStop> opacity_stops;   // sorted by position
    std::array<float, 2> offset{0, 0};             // of the origin from the box centre, in box fractions
    std::array<std::int32_t, 4> box{0, 0, 0, 0};   // the paint box rounded outward: x0, y0, x1, y1
    float angle = 0;                               // degrees, counter-clockwise on screen
    float scale = 1;
    bool reverse = false;
    doc::GradientStyle style = doc::GradientStyle::Linear;
    bool operator==(const GradientPaint&) const = default;
};
LF_REFLECT(GradientPaint, stops, midpoints, opacity_stops, offset, box, angle, scale, reverse, style)

using ResolvedPaint = std::variant<NoPaint, SolidPaint, GradientPaint>;

// A Fill over a paint box (x0, y0, x1, y1). Pattern fills resolve to NoPaint.
ResolvedPaint resolve_paint(const doc::Fill& fill, const std::array<double, 4>& box);

// The gradient parameter t in 0..1 of a point.
float gradient_position(doc::GradientStyle style, float angle, float scale, bool reverse, std::array<float, 2> offset,
                        const std::array<std::int32_t, 4>& box, float x, float y);

// The colour at t through the colour stops (with midpoints) and opacity stops.
Rgba gradient_colour(std::span<const PaintStop> stops, std::span<const float> midpoints,
                     std::span<const doc::OpacityStop> opacity_stops, float t);

// The paint's colour at pixel (x, y), sampled at its centre.
Rgba paint_colour_at(const ResolvedPaint& paint, std::int32_t x, std::int32_t y);

}  // namespace lf::vector
