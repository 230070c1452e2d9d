#include "ops/paint_fill.h"

#include "core/parallel.h"

namespace lf::ops {

std::optional<F32Patch> fill_masked_tile(const geom::Rect& rect, const FillParams& p) {
    if (rect.is_empty()) return std::nullopt;
    p.mask.check();
    const raster::Surface& layer = p.layer;
    const std::size_t ch = layer.channel_count();
    const std::size_t w = static_cast<std::size_t>(rect.width());
    std::vector<float> sel;
    if (p.selection) sel = selection_values(*p.selection, rect);
    std::vector<float> data;
    bool touched = false;
    for (std::int32_t y = rect.y0; y < rect.y1; ++y) {
        for (std::int32_t x = rect.x0; x < rect.x1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y - rect.y0) * w + static_cast<std::size_t>(x - rect.x0);
            const float s = p.selection ? sel[i] : 1.0f;
            const float c = (static_cast<float>(p.mask.at(x, y)) / 255.0f * p.opacity) * s;
            if (c <= 0.0f) continue;
            if (!touched) {
                data = layer.read_f32(rect);
                touched = true;
            }
            lay_color(layer.format, std::span<float>(data.data() + i * ch, ch), c, p.color, p.mode,
                      p.preserve_transparency);
        }
    }
    if (!touched) return std::nullopt;
    return F32Patch{rect, std::move(data)};
}

std::vector<F32Patch> fill_masked(const geom::Rect& area, const FillParams& params) {
    params.mask.check();
    return patches_per_tile(area, [&](const geom::Rect& r) { return fill_masked_tile(r, params); });
}

}  // namespace lf::ops
