#pragma once
// What the effects cache needs besides the renderer: the layers whose
// effects a tiled composite renders before its tiles start.

#include <vector>

#include "doc/layer.h"
#include "geom/rect.h"

namespace lf::compose {

// The visible layers with enabled effects that are not empty in `rect`,
// groups searched down to the group-depth limit; a hidden base hides its
// clipping run, a hidden clipped layer only itself. Callers pass depth 0.
void collect_layers_with_effects(const doc::LayerList& layers, const geom::Rect& rect, std::size_t depth,
                                 std::vector<const doc::Layer*>& out);

}  // namespace lf::compose
