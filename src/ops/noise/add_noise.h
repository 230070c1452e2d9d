#pragma once
// Add Noise: uniform or Gaussian noise from the seed, the pixel's absolute
// coordinates and the channel, so any tile gives the same noise as the whole.

#include <cstdint>
#include <vector>

#include "geom/rect.h"
#include "ops/filter/float_image.h"

namespace lf::ops {

// amount 0..400 percent (NaN as 0).
std::vector<float> add_noise(const FloatImage& image, const geom::Rect& target, bool alpha, float amount,
                             bool gaussian, bool monochromatic, std::uint32_t seed);

}  // namespace lf::ops
