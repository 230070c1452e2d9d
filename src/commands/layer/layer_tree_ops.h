#pragma once
// Helpers of the commands that act on several layers at once: which of the
// named layers a command really touches and in which order, the layer
// selection a command leaves behind, where a layer has pixels, and what the
// canvas must recomposite after layers changed.

#include <optional>
#include <span>
#include <vector>

#include "doc/document.h"
#include "geom/rect.h"
#include "commands/engine_names.h"

namespace lf::commands {

// The ids that name layers of the document, in document order (depth first,
// a group before its children, each list bottom first); duplicates collapse.
std::vector<doc::LayerId> layer_paths_for_ids(const doc::Document& document, std::span<const doc::LayerId> ids);
// As layer_paths_for_ids, without the layers that have an ancestor group
// among the named existing ones.
std::vector<doc::LayerId> outermost_layer_ids(const doc::Document& document, std::span<const doc::LayerId> ids);

// The active document's selected layers become `ids`; a given active layer
// becomes the active layer and the range anchor. The selection is then
// normalised and stored with the current history state, so that undo and redo
// restore it. Does nothing without an active document.
void set_layer_selection(Engine& engine, const std::vector<doc::LayerId>& ids, std::optional<doc::LayerId> active);

// True when `id` is the layer or, for a group, any layer inside it.
bool subtree_contains(const doc::Layer& layer, doc::LayerId id);

// Where the layer has pixels: a pixel layer's content bounds, the cached
// raster's of a type, shape or smart-object layer, a group's children united;
// none for adjustment and fill layers, for layers without a raster and for
// empty bounds. Masks, effects and visibility do not count.
std::optional<geom::Rect> layer_pixel_bounds(const doc::Layer& layer);

// What the canvas must recomposite after the listed layers changed between
// `previous` and `current`: the union of the areas they paint in either
// document; none (the whole document) when one of them is missing, is an
// adjustment layer, is a pass-through group holding an unclipped adjustment,
// or paints without bounds. No ids: the empty rectangle.
std::optional<geom::Rect> changed_region_of_layers(const doc::Document& previous, const doc::Document& current,
                                                   std::span<const doc::LayerId> ids);

}  // namespace lf::commands
