#pragma once
// Gradients resolved for sampling and their placement in a frame.
//
// A gradient fill's stops become a GradientRamp sampled at t in 0..1 (colour
// stops with midpoints, alpha times the opacity stops); the effects' smaller
// gradient record becomes GradientStops (no midpoints, no colour alpha).
// Stop colours are sRGB as the compositor uses them (Lab stops keep values
// outside 0..1), or the inverted inks of the plate the calling thread renders
// (plate_mode.h). The placement helpers are shared with the gradient tool,
// the gradient commands, the PDF exporter and the GPU compositor.
//
// Throughout, the frame has bw = max(x1 - x0, 1), bh = max(y1 - y0, 1); the
// centre of a gradient is (x0 + bw/2 + offset.x bw, y0 + bh/2 + offset.y bh);
// the unit vector of an angle a is (cos a, -sin a) (y grows downwards).

#include <array>
#include <optional>
#include <vector>

#include "doc/fill.h"
#include "geom/rect.h"

namespace lf::compose {

using Rgba = std::array<float, 4>;

struct GradientRamp {
    struct Stop {
        float location;
        float r, g, b, a;
    };
    struct OpacityStop {
        float location;
        float opacity;
    };
    std::vector<Stop> stops;        // sorted by location
    std::vector<float> midpoints;   // as stored; entry i between sorted stops i and i + 1
    std::vector<OpacityStop> opacity;  // sorted by location

    // None when the fill is not a gradient.
    static std::optional<GradientRamp> from_fill(const doc::Fill& fill);
    static GradientRamp from_gradient(const doc::GradientFill& gradient);
    // Straight RGBA at t.
    Rgba sample(float t) const;
};

struct GradientStops {
    std::vector<std::array<float, 4>> colors;   // (location, r, g, b), sorted
    std::vector<std::array<float, 4>> opacity;  // (location, opacity, 0, 0), sorted

    static GradientStops from_gradient(const doc::Gradient& gradient);
    // (r, g, b, opacity) at t; grey t without colour stops, opacity 1 without opacity stops.
    Rgba sample(float t) const;
};

struct GradientPlacement {
    float angle = 0;  // degrees
    float scale = 1;
    std::array<float, 2> offset{0, 0};
    bool operator==(const GradientPlacement&) const = default;
};

// Linear and reflected gradients get end points on whole pixels (angle, scale
// and offset re-derived from them); every other style, non-finite inputs and
// end points less than half a pixel apart are returned unchanged.
GradientPlacement normalize_gradient_placement(doc::GradientStyle style, float angle, float scale,
                                               std::array<float, 2> offset, const geom::Rect& frame);

// The placement a drag from p0 to p1 gives (a drag shorter than 0.0001
// pixels keeps `current_angle`).
GradientPlacement gradient_placement_from_drag(doc::GradientStyle style, std::array<float, 2> p0,
                                               std::array<float, 2> p1, const geom::Rect& frame,
                                               float current_angle);

// The start and end points of the gradient's handles.
std::array<std::array<float, 2>, 2> gradient_endpoints(doc::GradientStyle style, float angle, float scale,
                                                       std::array<float, 2> offset, const geom::Rect& frame);

}  // namespace lf::compose
