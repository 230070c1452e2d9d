#pragma once
// The paint bucket's pass: a fixed colour laid on a layer through a region
// mask (from the flood fill), an optional selection and an opacity.

#include <array>
#include <optional>
#include <vector>

#include "ops/paint_pass.h"

namespace lf::ops {

struct FillParams {
    const raster::Surface& layer;
    RegionMask mask;
    float opacity = 1.0f;
    const raster::Surface* selection = nullptr;  // one channel; none selects everything
    std::array<float, 4> color{0, 0, 0, 1};      // sRGB red, green, blue and alpha
    color::BlendMode mode = color::BlendMode::Normal;
    bool preserve_transparency = false;
};

// One work rectangle: every pixel with coverage (mask / 255 * opacity) *
// selection above zero gets the colour; nothing when no pixel is covered.
std::optional<F32Patch> fill_masked_tile(const geom::Rect& rect, const FillParams& params);

// The pass over `area` (tile by tile on the worker pool); the changed
// rectangles in work order, for write_patches.
std::vector<F32Patch> fill_masked(const geom::Rect& area, const FillParams& params);

}  // namespace lf::ops
