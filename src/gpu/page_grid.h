#pragma once
// The grid of composition pages and chunks, and the order pages are visited
// in when part of the canvas is wanted first.

#include <cstdint>
#include <vector>

#include "geom/rect.h"

namespace lf::gpu {

// Cells of a grid of `size` squares aligned to multiples of `size`, clipped to
// `rect`, row by row from the top, left to right. A size of 0 counts as 1;
// an empty rectangle gives no cells.
std::vector<geom::Rect> page_grid(const geom::Rect& rect, std::int32_t size);

// Whether the page square holding the page rectangle's top-left corner meets
// the priority rectangle. A page size of 0 or less stops with a panic.
bool page_in_priority_rect(const geom::Rect& page, std::int32_t page_size, const geom::Rect& priority);

// Pages meeting the priority rectangle last, each group in its previous order.
void order_pages_by_priority(std::vector<geom::Rect>& pages, std::int32_t page_size, const geom::Rect& priority);

}  // namespace lf::gpu
