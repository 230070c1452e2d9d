#pragma once
// Operations on effect maps from which the layer-style renderer builds its
// coverage maps: the one-dimensional pass of the exact distance transform,
// the fractional box filter and the blur it carries, dilation (spread and
// choke), the glow map of outer and inner glows, and contour application.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "compose/adjust_tables.h"
#include "compose/fx_map.h"
#include "doc/effects.h"

namespace lf::compose::effects {

// Lower envelope of parabolas (Felzenszwalb and Huttenlocher), in f32:
// d[q] = min over p of (q - p)^2 + f[p], nearest[q] = the minimising p. The
// work arrays v (n) and z (n + 1) come from the caller, so a pass over many
// lines allocates nothing.
void distance_transform_1d(std::span<const float> f, std::span<float> d, std::span<std::uint32_t> nearest,
                           std::span<std::uint32_t> v, std::span<float> z);

// One pass of the fractional box filter of width max(width, 1): dst[i]
// averages src[start + i - r .. start + i + r] with end weights
// clamp(width / 2 - r + 0.5, 0, 1), r = ceil(width / 2 - 0.5); samples outside
// src count as 0 (start may be negative). Weights add up to the width.
void box_pass(std::span<const double> src, std::int64_t start, std::span<double> dst, float width);
// The same, under the name the layer stack's row filter uses.
inline void box_filter_f64(std::span<const double> src, std::int64_t start, std::span<double> dst, float size) {
    box_pass(src, start, dst, size);
}

// One row blurred: widened by the box radius on each side by a first pass,
// brought back to its length by a second. `work` holds the widened row
// (resized as needed, so a caller reusing it allocates once).
void blur_row(std::span<const float> input, std::span<float> output, float size, std::vector<double>& work);

// Every row of a w-wide map blurred (rows split among pool threads when the
// map holds at least 65,536 values; the result does not depend on it).
void blur_rows(std::span<float> values, std::size_t w, float size);

// The map blurred in place by the box of `size` convolved with itself along
// each axis; sizes without a kernel (up to 1, NaN) leave it bit for bit.
void blur(Map& map, float size);

// The covered area grown by r pixels (on an inverted map: choked); a copy
// for r <= 0.
Map dilate(const Map& map, float r);

// The coverage map of an outer or inner glow over the effect region whose
// top-left pixel is document (x0, y0) (noise is a hash of the document pixel).
Map glow_map(const Map& shape, const doc::Glow& glow, bool inner, std::int32_t x0, std::int32_t y0);

// Every value through the table (n samples over 0..1, linear between them);
// no table (or an empty one) returns the map unchanged.
Map apply_contour(const Map& map, const std::optional<Lut>& table);
void apply_contour_in_place(Map& map, std::span<const float> table);

}  // namespace lf::compose::effects
