#pragma once
// Reduced copies of large documents for previews (thumbnails, dialog
// previews): the canvas and every pixel surface reduced by an integer factor,
// so that the ordinary compositor runs on the copy unchanged. Vector data,
// effect sizes and other geometry are not scaled, which is why documents that
// would draw enabled effects or vector masks at full scale are not eligible.
// The copy shares tiles with the source until a surface is replaced.

#include <cstdint>

#include "doc/document.h"
#include "doc/layer.h"

namespace lf::compose {

// Reduces one layer in place: its mask, its fill cache, its pixels (raster
// surface; the cached raster of text, shape and smart-object layers), an
// artboard's rectangle (each coordinate ceil(v / f)) and, for groups, every
// child. Adjustment and fill layers keep everything else.
void downsample_layer(doc::Layer& layer, std::uint32_t f);

// A copy of the document with the canvas (ceil(size / f)), every layer, every
// channel and the selection reduced by f; a plain copy for f < 2.
doc::Document reduced_preview_copy(const doc::Document& document, std::uint32_t f);

// False when any layer at any depth has an enabled effect (the style switched
// on with an enabled item) or an enabled vector mask; true otherwise, also for
// a document without layers.
bool proxy_eligible(const doc::Document& document);

// Copies of the layers of a sibling list that are not adjustment layers, in
// list order (children included): how a pass-through group's children are
// composited without their adjustment layers.
doc::LayerList copies_without_adjustments(const doc::LayerList& layers);

}  // namespace lf::compose
