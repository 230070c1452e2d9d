#include "compose/effect_inputs.h"

#include "compose/extents.h"
#include "compose/limits.h"

namespace lf::compose {

void collect_layers_with_effects(const doc::LayerList& layers, const geom::Rect& rect, std::size_t depth,
                                 std::vector<const doc::Layer*>& out) {
    bool shown = true;
    for (const doc::Layer& l : layers) {
        const bool v = l.visible;
        if (!l.clipped) shown = v;
        if (!(v && shown)) continue;
        if (has_enabled_effects(l) && !is_empty_in(l, rect)) out.push_back(&l);
        if (depth < kMaxGroupDepth && l.is_group()) collect_layers_with_effects(l.children(), rect, depth + 1, out);
        shown = true;
    }
}

}  // namespace lf::compose
