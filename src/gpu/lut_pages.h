#pragma once
// Lookup tables cut into pages of 4096 floats, the row width of the lookup
// texture; the last page is padded with zeros.

#include <span>
#include <vector>

namespace lf::gpu {

inline constexpr std::size_t kLutRow = 4096;

std::vector<std::vector<float>> lut_pages(std::span<const float> values);

}  // namespace lf::gpu
