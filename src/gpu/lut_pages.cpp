#include "gpu/lut_pages.h"

#include <algorithm>

namespace lf::gpu {

std::vector<std::vector<float>> lut_pages(std::span<const float> values) {
    std::vector<std::vector<float>> pages;
    pages.reserve((values.size() + kLutRow - 1) / kLutRow);
    for (std::size_t at = 0; at < values.size(); at += kLutRow) {
        std::vector<float> page(kLutRow, 0.0f);
        const std::size_t n = std::min(kLutRow, values.size() - at);
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(at), n, page.begin());
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace lf::gpu
