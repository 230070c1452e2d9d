#pragma once
// Text rasters for imported documents: every text layer that came without
// pixels (PSD, layered TIFF) is laid out and rendered; layers that came with
// pixels keep them.

#include <optional>

#include "color/pixel_format.h"
#include "doc/document.h"
#include "geom/warp.h"
#include "text/font_system.h"
#include "text/render.h"
#include "text/text_layout.h"

namespace lf::text {

// The warp patch of a text layer over its laid-out lines' box (layout space);
// absent without a warp, for an unknown or neutral style, or an empty box.
std::optional<geom::WarpPatch> text_warp_patch(const doc::TextContent& text, const TextLayout& layout);

// The text raster format of a document: its sample type with alpha, Bitmap and
// Duotone as Grayscale, Indexed and Multichannel as RGB.
color::PixelFormat text_raster_format(color::ColorMode mode, color::SampleType depth);

AntiAlias antialias_of(doc::TextAntialias aa);

// Renders the cached raster of every text layer of `layers` (and of groups
// within, to depth 100) that has none; a raster over 8192 x 8192 pixels is
// left empty. The caller holds the FontSystem lock.
void relayout_text_layers(doc::LayerList& layers, FontSystem& system, float resolution, color::PixelFormat format,
                          std::uint32_t depth = 0);

// Takes the font system's lock and relayouts the document's top-level layers.
void relayout_imported_text_layers(doc::Document& document);

}  // namespace lf::text
