#include "commands/web/web_slices.h"

#include <algorithm>
#include <cmath>

#include "core/saturate.h"

namespace lf::commands {

std::vector<std::array<std::int32_t, 4>> web_slice_rects(const std::vector<WebSliceEntry>& entries,
                                                         const std::vector<doc::Slice>& slices,
                                                         std::optional<std::uint32_t> reference, double scale_x,
                                                         double scale_y, std::int32_t canvas_width,
                                                         std::int32_t canvas_height) {
    const auto position = [&](std::uint32_t id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < slices.size(); ++i) {
            if (slices[i].id == id) return i;
        }
        return std::nullopt;
    };
    const std::optional<std::size_t> ref = reference ? position(*reference) : std::nullopt;
    const auto scaled = [](double v) { return saturating_cast<std::int32_t>(std::round(v)); };
    std::vector<std::array<std::int32_t, 4>> out;
    for (const auto& e : entries) {
        const auto at = position(e.slice_id);
        if (!at) continue;
        if (ref && *at <= *ref) continue;
        const std::int32_t x0 = std::max(scaled(e.rect.x0 * scale_x), 0);
        const std::int32_t y0 = std::max(scaled(e.rect.y0 * scale_y), 0);
        const std::int32_t x1 = std::min(scaled(e.rect.x1 * scale_x), canvas_width);
        const std::int32_t y1 = std::min(scaled(e.rect.y1 * scale_y), canvas_height);
        if (x0 >= x1 || y0 >= y1) out.push_back({0, 0, 0, 0});
        else out.push_back({x0, y0, x1, y1});
    }
    return out;
}

}  // namespace lf::commands
