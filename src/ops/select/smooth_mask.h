#pragma once
// Select › Modify › Smooth: a box average over the selected area's bounds
// (grown by the radius + 1, border pixels repeated) followed by a contrast
// step that removes thin features and rounds corners.

#include <cstddef>
#include <span>
#include <vector>

namespace lf::ops::select {

// clamp((v - 0.5) x 4 + 0.5, 0, 1)
float smooth_contrast(float v);
// The box radius of a Smooth radius: rounded half away from zero, at most
// 2^24; +inf gives 2^24, -inf and NaN 0.
std::size_t smooth_box_radius(float radius);
std::vector<float> smooth_mask(std::span<const float> coverage, std::size_t width, std::size_t height, float radius);

// Bounds of the values that are not 0 (NaN counts as not 0) as
// {x0, y0, x1, y1}; false when every value is 0.
bool coverage_bounds(std::span<const float> coverage, std::size_t width, std::size_t height, std::size_t out[4]);

}  // namespace lf::ops::select
