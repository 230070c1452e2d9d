#pragma once
// Deleting the selected pixels of a layer (Clear, Cut, Layer via Cut): the
// Background layer is painted with the background colour, any other pixel
// layer loses alpha in proportion to the selection.

#include <array>
#include <optional>

#include "doc/document.h"
#include "engine/command.h"

namespace lf::engine {

// The selection's content bounds cut to the canvas ((0,0,0,0) when they do
// not meet), or the whole canvas without a selection.
geom::Rect selection_area(const doc::Document& document);

// Clears the selected area of layer `id` in `document` (edited in place).
// Errors: NoSuchLayer; "the active layer has no pixels" for a layer that is
// not a pixel layer; the locked-layer message when the layer or a group above
// it has the `pixels` or `all` lock. A layer without alpha that is not the
// Background stays as it is. Default tiles are pruned.
std::expected<void, CommandError> clear_selected_pixels(doc::Document& document, doc::LayerId id,
                                                        const std::array<float, 4>& background);

}  // namespace lf::engine
