#include "gpu/page_grid.h"

#include <algorithm>
#include <limits>

#include "core/panic.h"

namespace lf::gpu {

namespace {

std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::vector<geom::Rect> page_grid(const geom::Rect& rect, std::int32_t size) {
    std::vector<geom::Rect> cells;
    if (rect.is_empty()) return cells;
    const std::int64_t s = size <= 0 ? 1 : size;
    const std::int64_t row0 = floor_div(rect.y0, s) * s;
    const std::int64_t col0 = floor_div(rect.x0, s) * s;
    for (std::int64_t row = row0; row < rect.y1; row = clamp32(row + s)) {
        for (std::int64_t col = col0; col < rect.x1; col = clamp32(col + s)) {
            cells.push_back({std::max(clamp32(col), rect.x0), std::max(clamp32(row), rect.y0),
                             std::min(clamp32(col + s), rect.x1), std::min(clamp32(row + s), rect.y1)});
            if (clamp32(col + s) == std::numeric_limits<std::int32_t>::max()) break;
        }
        if (clamp32(row + s) == std::numeric_limits<std::int32_t>::max()) break;
    }
    return cells;
}

bool page_in_priority_rect(const geom::Rect& page, std::int32_t page_size, const geom::Rect& priority) {
    if (page_size <= 0) panic("page size must be positive");
    const std::int64_t col = floor_div(page.x0, page_size);
    const std::int64_t row = floor_div(page.y0, page_size);
    const std::int32_t cx0 = clamp32(col * page_size), cx1 = clamp32((col + 1) * page_size);
    const std::int32_t cy0 = clamp32(row * page_size), cy1 = clamp32((row + 1) * page_size);
    return std::max(cx0, priority.x0) < std::min(cx1, priority.x1) &&
           std::max(cy0, priority.y0) < std::min(cy1, priority.y1);
}

void order_pages_by_priority(std::vector<geom::Rect>& pages, std::int32_t page_size, const geom::Rect& priority) {
    std::stable_sort(pages.begin(), pages.end(), [&](const geom::Rect& a, const geom::Rect& b) {
        return !page_in_priority_rect(a, page_size, priority) && page_in_priority_rect(b, page_size, priority);
    });
}

}  // namespace lf::gpu
