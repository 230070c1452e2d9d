#pragma once
// Merging layers into one pixel layer: Merge Down, Merge Visible, Merge
// Layers and Flatten Image. The merged pixels always come from the layer
// compositor, so they are what the canvas shows for those layers.

#include <optional>

#include "color/pixel_format.h"
#include "doc/document.h"
#include "engine/command.h"
#include "geom/rect.h"
#include "raster/surface.h"
#include "commands/engine_names.h"

namespace lf::commands {

// The composite of `document` over `rect` written into a new surface of
// `format` (all-zero default pixel, default tiles pruned): sRGB composite
// pixels converted to the format's channels, flattened onto white first when
// `onto_white`. Composited in bands of rows, so memory stays bounded.
raster::Surface composite_into_surface(const doc::Document& document, const geom::Rect& rect,
                                       const color::PixelFormat& format, bool onto_white);

// layer.mergeDown {"layer"}: the layer and the one below it in its own list
// become one pixel layer with the lower layer's id, name and blend mode ("Merge Down").
CommandResult run_merge_down(Engine& engine, const Json& params);
// layer.flattenImage: every visible layer onto white as one Background layer ("Flatten Image").
CommandResult run_flatten_image(Engine& engine, const Json& params);
// layer.mergeVisible: the visible top-level layers become one pixel layer in
// the place and with the name of the bottom-most of them ("Merge Visible").
CommandResult run_merge_visible(Engine& engine, const Json& params);
// layer.mergeLayers → {"layer": id}: the visible outermost selected layers,
// each with the appearance of the groups it sits in, become one pixel layer in
// the place of the topmost ("Merge Layers"); one selected layer: Merge Down.
CommandResult run_merge_layers(Engine& engine, const Json& params);

}  // namespace lf::commands
