#include "gpu/texture_sizes.h"

#include <algorithm>

namespace lf::gpu {

TextureSizes texture_sizes_for_limit(std::uint32_t max_texture_size, std::uint32_t limit) {
    TextureSizes s;
    s.texture_limit = std::max<std::uint32_t>(std::min(max_texture_size, limit), 256);
    const std::uint32_t cap = std::min<std::uint32_t>(s.texture_limit, 2048);
    std::uint32_t page = 256;
    while (page * 2 <= cap) page *= 2;
    s.page_size = page;
    s.chunk_size = std::min<std::uint32_t>(page, 1024);
    return s;
}

}  // namespace lf::gpu
