#pragma once
// Motion Blur, Radial Blur (spin and zoom) and Surface Blur.

#include <cstdint>
#include <vector>

#include "color/pixel_format.h"
#include "geom/rect.h"
#include "ops/filter/float_image.h"

namespace lf::ops {

// Averages abs(distance) + 1 bilinear samples along a line through each pixel
// at `angle` degrees (upwards to the right); below half a pixel it copies.
std::vector<float> motion_blur(const FloatImage& image, const geom::Rect& target, bool alpha, float angle,
                               float distance);

// Spin (method 0) or zoom (method 1) around (center_x, center_y), fractions of
// the filter area; amount 0..100; 2 to 65 samples per pixel.
std::vector<float> radial_blur(const FloatImage& image, const geom::Rect& target, const FilterEnv& env, float amount,
                               std::uint8_t method, float center_x, float center_y);

// Edge-preserving mean over a (2r + 1)^2 window weighted by a tent of half-width
// threshold / 255 * 2.5 around the centre value; a histogram path for 8-bit content.
std::vector<float> surface_blur(const FloatImage& image, const geom::Rect& target, bool alpha, float radius,
                                float threshold);

}  // namespace lf::ops
