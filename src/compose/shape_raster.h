#pragma once
// Shape layers whose stroke is rendered apart from their fill, so that
// clipped layers and effects see the fill alone and the stroke is laid above
// them.
//
// render_shape_fill_and_stroke renders the fill and the stroke of a shape as
// two 8-bit RGBA surfaces over a rectangle and repairs the stroke surface so
// that fill and stroke together reproduce the shape's cached raster where the
// vector rendering leaves the stroke out or differs from it. Pairs are kept in
// a process-wide cache of 32 entries (least recently used leaves first) keyed
// on the rectangle, the descriptions of the path, fill, stroke and live shape,
// and the cached raster's format, default pixel and tile serials.
// shape_stroke_content reads one chunk's pixels from the pair of the whole
// canvas.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "compose/rgba_buffer.h"
#include "compose/lru_cache.h"
#include "doc/layer.h"
#include "geom/rect.h"
#include "raster/surface.h"

namespace lf::compose {

struct CompositeCtx;

// Fill and stroke rasters, RGB 8-bit with alpha, transparent outside the
// rectangle they were rendered for. Copies share tiles.
struct ShapeRasterPair {
    raster::Surface fill;
    raster::Surface stroke;
};

// None when the shape has no stroke.
std::optional<ShapeRasterPair> render_shape_fill_and_stroke(const doc::ShapeContent& shape, const geom::Rect& rect);

struct ShapeStrokeContent {
    RgbaF32Buffer fill;    // the fill's pixels, masks applied
    RgbaF32Buffer stroke;  // the stroke's pixels, masks not applied
    std::optional<std::vector<float>> mask;  // the layer's mask values, when it has masks
};

// The split pixels of a shape layer with a stroke over `rect` (from the pair
// rendered over the whole canvas); none for any other layer.
std::optional<ShapeStrokeContent> shape_stroke_content(const doc::Layer& layer, const geom::Rect& rect,
                                                       const CompositeCtx& ctx);

using ShapeRasterCacheStats = LruCacheStats;
ShapeRasterCacheStats shape_raster_cache_stats();
inline constexpr std::size_t kShapeRasterCacheEntries = 32;

}  // namespace lf::compose
