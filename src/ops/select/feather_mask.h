#pragma once
// Select › Modify › Feather and the feather of freshly made masks: the
// selection Gaussian of sigma = radius / 2 over the selected bounds grown by
// ceil(3 sigma), zeros beyond the image.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lf::ops::select {

// Sigma of a feather radius: radius / 2 for a finite positive radius, 0 for
// a radius <= 0 or NaN, 100000 for +inf (and at most 100000).
double feather_sigma(float radius);
// ceil(3 sigma): how far a feather reaches beyond the selected pixels.
std::int64_t feather_margin(float radius);
std::vector<float> feather_mask(std::span<const float> coverage, std::size_t width, std::size_t height, float radius);

}  // namespace lf::ops::select
