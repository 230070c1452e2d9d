#pragma once
// How an area is painted: one colour, a gradient or a repeating pattern. A Fill
// is the content of a fill layer and the fill and stroke paint of a shape;
// layer effects paint gradients with the smaller Gradient record (no midpoints,
// no dither). Positions run 0..1 along the gradient, opacities 0..1, angles in
// degrees counter-clockwise from +x (y grows downward on the canvas).
//
// Stop lists keep the order they were given in; they need not be sorted and
// may be empty. The compositor sorts them and fills in missing midpoints when
// it builds a ramp.

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "color/color.h"
#include "core/reflect.h"

namespace lf::doc {

enum class GradientStyle : std::uint8_t { Linear, Radial, Angle, Reflected, Diamond };
LF_ENUM(GradientStyle, Linear, Radial, Angle, Reflected, Diamond)

struct ColorStop {
    float position = 0;
    color::Color color;
    bool operator==(const ColorStop&) const = default;
};
LF_REFLECT(ColorStop, position, color)

struct OpacityStop {
    float position = 0;
    float opacity = 1;
    bool operator==(const OpacityStop&) const = default;
};
LF_REFLECT(OpacityStop, position, opacity)

// Opaque RGB black at 0, opaque RGB white at 1.
std::vector<ColorStop> black_to_white_stops();

// The gradient of layer effects (gradient overlay, gradient-painted glows and
// strokes). A default Gradient is the gradient overlay's factory value.
struct Gradient {
    std::vector<ColorStop> stops = black_to_white_stops();
    std::vector<OpacityStop> opacity_stops;
    GradientStyle style = GradientStyle::Linear;
    float angle = 90;
    float scale = 1;
    bool reverse = false;
    // Lay the gradient out in the layer's frame rather than the canvas.
    bool align = true;
    // Shift of the centre as fractions of the bounds' width and height.
    std::array<float, 2> offset{0, 0};
    bool operator==(const Gradient&) const = default;
};
LF_REFLECT(Gradient, stops, opacity_stops, style, angle, scale, reverse, align, offset)

struct SolidFill {
    color::Color color;
    bool operator==(const SolidFill&) const = default;
};
LF_REFLECT(SolidFill, color)

struct GradientFill {
    std::vector<ColorStop> stops = black_to_white_stops();
    float angle = 90;
    float scale = 1;
    GradientStyle style = GradientStyle::Linear;
    bool reverse = false;
    std::vector<OpacityStop> opacity_stops;
    // One per interval between neighbouring colour stops: where the two colours
    // mix half and half (0.5 is a straight blend).
    std::vector<float> midpoints;
    std::array<float, 2> offset{0, 0};
    bool dither = false;
    bool align = true;
    bool operator==(const GradientFill&) const = default;
};
LF_REFLECT(GradientFill, stops, angle, scale, style, reverse, opacity_stops, midpoints, offset, dither, align)

// A reference to a pattern of the document; the tile is looked up by `id`, then
// `name`, when the fill is rendered.
struct PatternFill {
    std::string name;
    float scale = 1;
    std::string id;
    float angle = 0;
    // Tiling starts at the layer frame's corner rather than the canvas origin.
    bool link = true;
    std::array<float, 2> phase{0, 0};
    bool operator==(const PatternFill&) const = default;
};
LF_REFLECT(PatternFill, name, scale, id, angle, link, phase)

using Fill = std::variant<SolidFill, GradientFill, PatternFill>;

// The effects gradient as a fill gradient (straight midpoints, no dither) and back.
GradientFill to_gradient_fill(const Gradient& g);
Gradient to_effect_gradient(const GradientFill& g);

}  // namespace lf::doc
