#pragma once
// A layer's combined mask with feathering: vector-mask coverage times
// raster-mask value, each blurred by its own feather, as a one-channel float
// surface over a region. Results are kept in a process-wide cache of 64
// entries (least recently used leaves first) keyed on the layer id, the
// region, the vector mask's description and the raster mask's settings and
// tile serials, so every chunk of a composite and repeated frames share one
// computation. Any thread may call in; the cache lock is never held while
// computing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "compose/lru_cache.h"
#include "doc/layer.h"
#include "geom/rect.h"
#include "raster/surface.h"

namespace lf::compose {

// A feather radius as the masks use it: clamped to 0..1000, 0 when not finite.
float feather_amount(float feather);

// The combined mask over `region` as a Grayscale F32 surface without alpha,
// whose default pixel is the mask value far from the layer and whose tiles
// cover where the mask can differ from it. None when the layer has no enabled
// vector mask and no enabled raster mask with a feather above 0.
std::optional<raster::Surface> layer_mask_surface(const doc::Layer& layer, const geom::Rect& region);

// The name the layer stack uses: the prepared mask over the canvas.
inline std::optional<raster::Surface> render_layer_pixels(const doc::Layer& layer, const geom::Rect& canvas) {
    return layer_mask_surface(layer, canvas);
}

// Feathers a width x height field in place: three box passes of radius
// floor(sqrt(4 feather^2 + 1)) / 2 along every row, then every column, ends
// repeating the end value (about a Gaussian of deviation `feather`).
void feather_blur(std::span<float> values, std::size_t width, std::size_t height, float feather);

using FeatherMaskCacheStats = LruCacheStats;
FeatherMaskCacheStats feather_mask_cache_stats();
inline constexpr std::size_t kFeatherMaskCacheEntries = 64;

}  // namespace lf::compose
