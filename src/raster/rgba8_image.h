#pragma once
// An 8-bit RGBA picture: what the compositor hands out for display and what
// saved documents carry as previews.

#include <cstdint>
#include <vector>

namespace lf::raster {

struct Rgba8Image {
    std::vector<std::uint8_t> bytes;  // R, G, B, A per pixel, straight, row-major
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Rgba8Image&) const = default;
};

}  // namespace lf::raster
