#pragma once
// Gaussian Blur and Box Blur as filter kernels: exact taps for small radii,
// the box engine above.

#include <vector>

#include "geom/rect.h"
#include "ops/filter/float_image.h"

namespace lf::ops {

// Gaussian Blur with sigma `radius` (clamped to 0..1000, NaN as 0): three
// boxes above 4, exact taps otherwise. Returns the target's pixels.
std::vector<float> gaussian_blur(const FloatImage& image, const geom::Rect& target, bool alpha, float radius);

// Box Blur of radius round(radius) (clamped to 0..2000, NaN as 0): uniform
// taps below 5, one box otherwise.
std::vector<float> box_blur(const FloatImage& image, const geom::Rect& target, bool alpha, float radius);

}  // namespace lf::ops
