#pragma once
// Blurs of a single f32 plane (a mask or a luminance plane), done as a row
// pass, a transpose, the same row pass and a transpose back. Rows run in
// parallel, one row per work item; ends repeat the edge sample.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lf::ops {

// One output row of the border mask's horizontal pass: a box mean of radius
// `radius` over row `first_row + row` of `mask` (width `mask_width`), columns
// x0..x1; out holds x1 - x0 values. A row whose run leaves the mask is not
// written.
struct BorderBoxRows {
    std::span<const float> mask;
    std::size_t mask_width = 0;
    std::size_t first_row = 0;
    std::size_t x0 = 0;
    std::size_t x1 = 0;
    std::uint32_t radius = 0;
};
void border_box_row(const BorderBoxRows& env, std::size_t row, std::span<float> out);

// Running box sum of radius r over one row times `factor` (f64 sums).
void box_blur_row(std::span<const float> row, std::uint32_t radius, double factor, std::span<float> out);
// Row i of the transpose: column i of a plane `width` values wide.
void gather_column(std::span<const float> plane, std::size_t width, std::size_t column, std::span<float> out);
// Convolution of one row with taps centred on tap 6 (f64 sums).
void convolve_row_13(std::span<const float> row, std::span<const double> taps, std::span<float> out);

// The plane transposed: `height` values a row, `width` rows.
std::vector<float> transpose_plane(std::span<const float> plane, std::size_t width, std::size_t height);
// Box mean of radius r along rows, then columns; r = 0 copies.
std::vector<float> box_blur_plane(std::span<const float> plane, std::size_t width, std::size_t height,
                                  std::uint32_t radius);
// 13-tap Gaussian (offsets -6..6, not normalised) along rows, then columns;
// a sigma of 0 or less (or NaN) copies.
std::vector<float> gaussian_blur_plane_13(std::span<const float> plane, std::size_t width, std::size_t height,
                                          double sigma);

}  // namespace lf::ops

namespace lf::ops {

// Box mean of side 2 radius + 1 over every channel of an interleaved image,
// in place: rows, then columns, edges repeating, sums in f64. Radius 0 or an
// empty image leaves the data unchanged.
void box_blur_f32(std::span<float> data, std::size_t width, std::size_t height, std::size_t channels,
                  std::uint32_t radius);

// About a Gaussian of deviation sigma (held to 1000), in place: three box
// passes of the three-box widths; below 0.3 (or NaN) nothing changes.
void gaussian_blur_in_place(std::span<float> data, std::size_t width, std::size_t height, std::size_t channels,
                            float sigma);

}  // namespace lf::ops
