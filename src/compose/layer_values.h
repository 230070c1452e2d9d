#pragma once
// A layer's own pixels for the rectangle being composited, with its masks
// applied, and its mask values alone.

#include <optional>
#include <span>
#include <vector>

#include "compose/context.h"
#include "compose/rgba_buffer.h"
#include "doc/layer.h"
#include "geom/rect.h"

namespace lf::compose {

// The layer's pixels over `rect` with its masks applied to alpha: a raster's
// surface, a group's children composited in isolation, a fill (its cache when
// the cache matches the fill, else rendered in the layer's frame), the cached
// raster of text, shape and smart-object layers (transparent without one).
// None for an adjustment layer.
std::optional<RgbaF32Buffer> render_layer_content(const doc::Layer& layer, const geom::Rect& rect,
                                                  const CompositeCtx& ctx);

// One value per pixel of `rect` from the layer's masks; none when it has
// neither mask. A feathered mask (enabled, feather in 0..1000 above 0) is
// read from the prepared canvas-wide mask; otherwise the vector mask's
// coverage times the raster mask's values (density applied, 1.0 where the
// mask is disabled).
std::optional<std::vector<float>> layer_mask_values(const doc::Layer& layer, const geom::Rect& rect,
                                                    const CompositeCtx& ctx);

// A copy of a layer with enabled effects without the masks that are to apply
// after its effects (an enabled raster mask with mask_hides_effects, an
// enabled vector mask with vector_mask_hides_effects); none otherwise.
std::optional<doc::Layer> without_effect_hiding_masks(const doc::Layer& layer);

// The visible layers of a clipping run, in order.
std::vector<const doc::Layer*> visible_of(std::span<const doc::Layer* const> run);

}  // namespace lf::compose
