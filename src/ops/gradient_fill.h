#pragma once
// The gradient tool's pass: a gradient laid over a layer area through an
// optional selection and an opacity.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "doc/fill.h"
#include "ops/paint_pass.h"

namespace lf::ops {

// The tool's stops are the document's colour stops: a location and a colour
// whose alpha is the stop's opacity, laid as the colour's sRGB (an RGB colour
// as it is).
using GradientStyle = doc::GradientStyle;

// An RGB stop at `location`: sRGB red, green, blue and alpha.
constexpr doc::ColorStop rgba_stop(float location, float r, float g, float b, float a = 1) {
    return {location, color::Color::rgb(r, g, b, a)};
}

struct Gradient {
    GradientStyle style = GradientStyle::Linear;
    std::array<float, 2> start{0, 0};  // pixel coordinates
    std::array<float, 2> end{0, 0};
    bool reverse = false;
    bool dither = false;
    std::vector<doc::ColorStop> stops;  // ascending location
};

struct GradientParams {
    const raster::Surface& layer;
    float opacity = 1.0f;
    const raster::Surface* selection = nullptr;  // one channel; none selects everything
    color::BlendMode mode = color::BlendMode::Normal;
    bool preserve_transparency = false;
    Gradient gradient;
};

// The gradient position t in 0..1 of pixel (x, y) (its centre), reverse applied.
float gradient_position(const Gradient& gradient, std::int32_t x, std::int32_t y);
// The colour (sRGB rgba) of the stops at t: black transparent without stops.
std::array<float, 4> gradient_stop_color(std::span<const doc::ColorStop> stops, float t);
// The per-pixel dither offset, within +-0.5/255; the same pixel always gets the same value.
float gradient_dither_noise(std::int32_t x, std::int32_t y);
// The colour laid at pixel (x, y): position, stops and dither.
std::array<float, 4> gradient_color_at(const Gradient& gradient, std::int32_t x, std::int32_t y);

// One work rectangle: every pixel with coverage selection * opacity above zero
// gets the gradient's colour; nothing when no pixel is covered.
std::optional<F32Patch> fill_gradient_tile(const geom::Rect& rect, const GradientParams& params);

// The pass over `area` (tile by tile on the worker pool); the changed
// rectangles in work order, for write_patches.
std::vector<F32Patch> fill_gradient(const geom::Rect& area, const GradientParams& params);

}  // namespace lf::ops
