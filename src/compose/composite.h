#pragma once
// The compositor's entry points: every other part of the system obtains a
// composite of a document (or of one layer) through these. Each call builds
// its context and pattern cache afresh and drops them when it returns; only
// layer-effect results outlive a call (effects_cache.h). Documents and layers
// are only read, and a caller may go on editing its own copy meanwhile.
//
// Composites are straight-alpha sRGB RGBA f32 whatever the document's mode;
// colours are not clamped. Nothing here fails: empty inputs give empty or
// transparent results.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "raster/rgba8_image.h"
#include "color/pixel_format.h"
#include "compose/rgba_buffer.h"
#include "doc/document.h"
#include "doc/layer.h"
#include "geom/rect.h"
#include "raster/surface.h"

namespace lf::compose {

using Rgba8Image = raster::Rgba8Image;

// `rect` of the document in chunk x chunk tiles on the shared pool.
RgbaF32Buffer composite_document(const doc::Document& document, const geom::Rect& rect, std::int32_t chunk);
// The whole canvas in tiles of 256.
RgbaF32Buffer composite_document_full(const doc::Document& document);
// One layer on its own on the calling thread (visibility, clipping, masks,
// effects and blend mode as in a document; a context of no document: canvas
// `rect`, 32-bit RGB, light 120 / 30, no patterns).
RgbaF32Buffer composite_layer_alone(const doc::Layer& layer, const geom::Rect& rect);
// The document scaled to fit `size` on its longest side (never enlarged),
// from a reduced copy for very large documents without effects or vector masks.
RgbaF32Buffer render_thumbnail(const doc::Document& document, std::uint32_t size);
// A new surface of `format` and the document's size holding the composite,
// flattened onto `background` (RGB 0..1) when one is given; tiles left at the
// transparent default are pruned.
raster::Surface composite_to_surface(const doc::Document& document, color::PixelFormat format,
                                     std::optional<std::array<float, 3>> background);
// Every pixel over an opaque colour.
RgbaF32Buffer flatten_onto_color(const RgbaF32Buffer& buffer, const std::array<float, 3>& rgb);
// Clamped, rounded 8-bit RGBA (alpha stays straight), converted on the pool.
Rgba8Image rgba_f32_to_rgba8(const RgbaF32Buffer& buffer);
// `rect` of the document straight into 8-bit RGBA, byte for byte what
// rgba_f32_to_rgba8(composite_document(document, rect, chunk)) gives, without
// a float buffer of the whole rectangle: each tile is composited on the pool
// and converted by the task that made it.
Rgba8Image composite_document_rgba8(const doc::Document& document, const geom::Rect& rect, std::int32_t chunk);

// The rows of a band of a whole-canvas composite: about 8,388,608 pixels,
// rounded up to a multiple of 256 rows (256 for canvases wider than that).
std::int32_t band_rows(std::int64_t width);

}  // namespace lf::compose
