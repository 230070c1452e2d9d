#pragma once
// Visiting every pixel surface a document or a layer holds, for memory
// accounting and for checks that look at the whole document.

#include <functional>

#include "doc/document.h"

namespace lf::engine {

// The content surface of a layer: a pixel layer's raster, or the cached
// raster of a type, shape or smart-object layer; null otherwise.
const raster::Surface* layer_content_surface(const doc::Layer& layer);

// Calls fn for every surface the layer itself holds (content, caches, masks,
// video frames), not those of its children.
void for_each_own_surface(const doc::Layer& layer, const std::function<void(const raster::Surface&)>& fn);
// Calls fn for every surface of the layer (content, caches, masks, video
// frames), children of groups included.
void for_each_layer_surface(const doc::Layer& layer, const std::function<void(const raster::Surface&)>& fn);
// Calls fn for every surface of the document: layers, channels, selection,
// quick mask and patterns.
void for_each_document_surface(const doc::Document& document, const std::function<void(const raster::Surface&)>& fn);

}  // namespace lf::engine
