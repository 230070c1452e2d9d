#pragma once
// The exact Euclidean distance transform (lower envelope of parabolas, two
// separable passes) and the Modify operations built on it: expand, contract
// and border of a coverage array.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lf::ops::select {

// Stands for an infinite squared distance.
inline constexpr float kFarDistance = 1e20f;

// d[q] = min over p of (q - p)^2 + f[p]; v holds n indices, z n + 1 boundaries.
void squared_distance_1d(std::span<const float> f, std::span<float> d, std::span<std::size_t> v,
                         std::span<float> z);
// Distance from every pixel to the nearest non-zero byte (0 on them).
std::vector<float> distance_transform(std::span<const std::uint8_t> mask, std::size_t width, std::size_t height);

// Pixels within `radius` of a pixel of coverage >= 0.5 become 1, with a
// one-pixel linear edge beyond; existing coverage never decreases.
std::vector<float> expand_mask(std::span<const float> coverage, std::size_t width, std::size_t height, float radius);
// 1 - expand(1 - coverage).
std::vector<float> contract_mask(std::span<const float> coverage, std::size_t width, std::size_t height,
                                 float radius);
// A band of the given total width centred on the selection's edge.
std::vector<float> border_mask(std::span<const float> coverage, std::size_t width, std::size_t height,
                               float border_width);

}  // namespace lf::ops::select
