#pragma once
// Feathered layer masks: the layer's raster and vector masks prepared over the
// whole canvas, each blurred by its feather radius, and multiplied.
//
// MASK SEAM. Not built yet: render_layer_pixels gives none, and
// layer_mask_values then reads the masks directly, unfeathered. The engineer
// of the feathered masks fills in feathered_mask.cpp.

#include <optional>

#include "doc/layer.h"
#include "geom/rect.h"
#include "raster/surface.h"

namespace lf::compose {

// The combined feathered mask of the layer over `canvas` (one channel), or
// none when no enabled mask has a positive feather.
std::optional<raster::Surface> render_layer_pixels(const doc::Layer& layer, const geom::Rect& canvas);

}  // namespace lf::compose
