#pragma once
// Colour Range's mask makers: similarity to sampled colours (optionally
// localised around the samples' positions) and closeness to a preset hue.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace lf::ops::select {

struct ColorSample {
    std::optional<std::array<float, 2>> position;  // (x, y) in pixel coordinates
    float r = 0, g = 0, b = 0;
};

// One value in 0..1 per RGBA pixel (row width `width`): the best similarity
// to any sample, 0 where alpha <= 0 and without samples.
std::vector<float> color_range_mask(std::span<const std::array<float, 4>> pixels, std::size_t width,
                                    std::span<const ColorSample> samples, float fuzziness, bool localized, float range);
// Chroma-weighted closeness of each pixel's hue to `target_hue` degrees,
// falling to 0 at 60 degrees.
std::vector<float> hue_range_mask(std::span<const std::array<float, 4>> pixels, float target_hue);

}  // namespace lf::ops::select
