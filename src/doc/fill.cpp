#include "doc/fill.h"

namespace lf::doc {

std::vector<ColorStop> black_to_white_stops() {
    return {ColorStop{0.0f, color::Color::rgb(0, 0, 0)}, ColorStop{1.0f, color::Color::rgb(1, 1, 1)}};
}

GradientFill to_gradient_fill(const Gradient& g) {
    GradientFill f;
    f.stops = g.stops;
    f.angle = g.angle;
    f.scale = g.scale;
    f.style = g.style;
    f.reverse = g.reverse;
    f.opacity_stops = g.opacity_stops;
    f.midpoints.clear();
    f.offset = g.offset;
    f.dither = false;
    f.align = g.align;
    return f;
}

Gradient to_effect_gradient(const GradientFill& f) {
    return Gradient{f.stops, f.opacity_stops, f.style, f.angle, f.scale, f.reverse, f.align, f.offset};
}

}  // namespace lf::doc
