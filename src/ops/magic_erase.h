#pragma once
// The magic eraser's pass: removes alpha (or moves pixels towards an erase-to
// colour on layers that cannot become transparent) through a region mask, an
// optional selection and an opacity.

#include <optional>
#include <span>
#include <vector>

#include "ops/paint_pass.h"

namespace lf::ops {

struct MagicEraseParams {
    const raster::Surface& layer;
    RegionMask mask;
    float opacity = 1.0f;
    const raster::Surface* selection = nullptr;  // one channel; none selects everything
    // For a layer that cannot become transparent: the layer format's channel
    // values (one per channel, alpha included) that erased pixels move towards.
    std::optional<std::vector<float>> erase_to = std::nullopt;
};

// One work rectangle: nothing when the mask has no non-zero byte in it;
// otherwise the rectangle's stored bytes with the covered pixels erased
// (returned whether or not any pixel changed).
std::optional<BytePatch> magic_erase_tile(const geom::Rect& rect, const MagicEraseParams& params);

// The pass over `area` (tile by tile on the worker pool); the rectangles in
// work order, for write_patches (which also prunes default tiles).
std::vector<BytePatch> magic_erase(const geom::Rect& area, const MagicEraseParams& params);

}  // namespace lf::ops
