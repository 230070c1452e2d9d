#pragma once
// The compositor's texture sizes, derived from the device's texture limit.

#include <cstdint>

namespace lf::gpu {

struct TextureSizes {
    std::uint32_t texture_limit = 0;  // largest effect map built in one piece
    std::uint32_t page_size = 0;      // edge of a composition page (256 * 2^k, at most 2048)
    std::uint32_t chunk_size = 0;     // edge of a composition chunk (at most 1024)
};

// The sizes for a requested limit under the device's maximum texture size.
TextureSizes texture_sizes_for_limit(std::uint32_t max_texture_size, std::uint32_t limit);

}  // namespace lf::gpu
