#include "ops/paint_pass.h"

#include <algorithm>

#include "core/panic.h"
#include "ops/tile_walk.h"

namespace lf::ops {

std::vector<geom::Rect> tile_work_rects(const geom::Rect& area) {
    std::vector<geom::Rect> out;
    TileRectIter it(area);
    while (auto cell = it.next()) out.push_back(*cell);
    return out;
}

void RegionMask::check() const {
    check_eq(bytes.size(), static_cast<std::size_t>(rect.area()), "region mask length mismatch");
}

void write_patches(raster::Surface& layer, std::span<const F32Patch> patches) {
    for (const F32Patch& p : patches) layer.write_f32(p.rect, p.values);
}

void write_patches(raster::Surface& layer, std::span<const BytePatch> patches) {
    for (const BytePatch& p : patches) layer.write_interleaved(p.rect, p.bytes);
    layer.prune_default_tiles();
}

std::vector<float> selection_values(const raster::Surface& selection, const geom::Rect& rect) {
    std::vector<float> values = selection.read_f32(rect);
    const std::size_t ch = selection.channel_count();
    if (ch == 1) return values;
    const std::size_t n = values.size() / ch;
    for (std::size_t i = 0; i < n; ++i) values[i] = values[i * ch];
    values.resize(n);
    return values;
}

}  // namespace lf::ops
