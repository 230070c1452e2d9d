#pragma once
// The empty document and the new layer every importer starts from.

#include <cstdint>
#include <string>

#include "color/pixel_format.h"
#include "doc/document.h"
#include "doc/layer.h"

namespace lf::io {

// A fresh id from the layer id counter, the name, size, mode and depth, 72
// pixels per inch, no profile, metadata or layers; measurement in pixels and
// the "Basic Paragraph" default style.
doc::Document new_document(std::string name, std::int32_t width, std::int32_t height, color::ColorMode mode,
                           color::SampleType depth);

// A fresh id, visible, Normal, opacity and fill 1, no locks, mask or effects.
doc::Layer new_layer(std::string name, doc::LayerContent content);

}  // namespace lf::io
