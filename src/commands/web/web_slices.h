#pragma once
// Slice rectangles of Save for Web, scaled to the output size.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/document.h"
#include "geom/rect.h"

#include "commands/engine_names.h"

namespace lf::commands {

struct WebSliceEntry {
    std::uint32_t slice_id = 0;
    geom::Rect rect;
};
std::vector<std::array<std::int32_t, 4>> web_slice_rects(const std::vector<WebSliceEntry>& entries,
                                                         const std::vector<doc::Slice>& slices,
                                                         std::optional<std::uint32_t> reference, double scale_x,
                                                         double scale_y, std::int32_t canvas_width,
                                                         std::int32_t canvas_height);

}  // namespace lf::commands
