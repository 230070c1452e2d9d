#pragma once
// Trap: each of the four process inks of a CMYK image is spread by a square
// of (2 radius + 1) pixels a side into the neighbouring pixels that already
// carry ink, so abutting colours overlap.

#include <cstddef>
#include <cstdint>
#include <span>

namespace lf::ops {

// One row of the horizontal maximum of `ink` (starting from 0, NaN never
// winning, window clipped to the row) into `out` (width values).
void trap_dilate_horizontal(std::span<const float> pixels, std::size_t width, std::size_t channels, std::size_t ink,
                            std::uint32_t radius, std::size_t row, std::span<float> out);
// One row of the vertical maximum of a plane into `out`.
void trap_dilate_vertical(std::span<const float> plane, std::size_t width, std::size_t height, std::uint32_t radius,
                          std::size_t row, std::span<float> out);
// Raises the inks of every inked pixel of one row (width pixels) to the planes.
void trap_apply_spread(std::span<float> row_pixels, std::size_t row, std::size_t width, std::size_t channels,
                       std::span<const float> c, std::span<const float> m, std::span<const float> y,
                       std::span<const float> k);

// The whole pass in place; nothing for fewer than 4 channels, an empty image
// or radius 0.
void trap_mask(std::span<float> pixels, std::size_t width, std::size_t height, std::size_t channels,
               std::uint32_t radius);

}  // namespace lf::ops
