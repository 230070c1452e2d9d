#pragma once
// Small building blocks of the layer-style renderer: the smoothing kernel of
// an effect size, the block transpose that lets a blur filter columns as
// rows, and the three ways a contour becomes a lookup (applied to a map,
// squeezed into a glow's range, squeezed into a bevel contour's range). The
// GPU compositor uploads blur_kernel, contour_lut and bevel_contour_lut as
// they are, so both compositors shape effects identically.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "compose/adjust_tables.h"
#include "compose/fx_map.h"
#include "doc/effects.h"

namespace lf::compose::effects {

// 2 radius + 1 weights adding up to 1; radius 0 means nothing to blur.
struct Kernel {
    std::size_t radius = 0;
    std::vector<float> weights{1.0f};
};

// The box of width max(size, 1) convolved with itself (an approximation of a
// Gaussian): radius 2 ceil(size / 2 - 0.5). Sizes up to 1 and NaN give radius 0.
// Radii beyond kMaxKernelRadius (far past any effect size) are limited to it.
inline constexpr std::size_t kMaxKernelRadius = 4096;
Kernel blur_kernel(float size);

// Value (x, y) of a w x h array (index x + w y) at index y + h x: an h x w
// array. Walks 32 x 32 blocks.
std::vector<float> transpose_blocks(std::span<const float> values, std::size_t w, std::size_t h);

// Linear: the map unchanged; Custom: every value through the curve table.
Map apply_contour_curve(const Map& map, const doc::Contour& contour);

// A glow's contour table: the curve squeezed into the input range 0..range
// (inputs above it take the curve's end). Absent for Linear when the range
// needs no squeezing (range not finite or at least 0.999).
std::optional<Lut> contour_lut(const doc::Contour& contour, float range);

// A bevel contour's table: the curve squeezed into the upper input range
// 1 - range .. 1 (inputs below take the curve's start). Always built.
Lut bevel_contour_lut(const doc::BevelContour& contour);

}  // namespace lf::compose::effects
