#pragma once
// Optical kerning of glyph pairs, measured from their outlines and cached per
// font, variation and pair.

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace lf::text {

struct OpticalKernCache {
    std::map<std::tuple<std::uint64_t, std::uint32_t, std::vector<std::int16_t>, std::uint32_t, std::uint32_t>,
             std::optional<float>>
        pairs;
};

}  // namespace lf::text
