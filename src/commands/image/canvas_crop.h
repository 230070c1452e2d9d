#pragma once
// Cropping (or enlarging) the canvas to a rectangle: all content moved by
// whole pixels so that the rectangle's corner becomes the origin, the canvas
// resized, optionally every layer raster cut to the rectangle; and Reveal All,
// which grows the canvas to show every layer's pixels.

#include <cstdint>

#include "doc/document.h"
#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// Every raster (masks included), extra channel, quick mask and selection
// moved by (dx, dy), and the vector content, paths, notes, counts, ruler,
// slices and guides with them.
void offset_document_content(doc::Document& document, std::int32_t dx, std::int32_t dy);
// Cuts (with `delete_cropped`) the layer rasters to `rect` (masks, channels
// and the selection keep their pixels), moves the content by (-x0, -y0),
// resizes the canvas and draws the shape layers again for it.
void crop_to_rect(doc::Document& document, const geom::Rect& rect, bool delete_cropped);

// image.crop {"x","y","width","height","deleteCroppedPixels"=true}: the given
// rectangle (not clipped: it may enlarge the canvas), else the selection's
// bounds; step "Crop"; {"x","y","width","height"}.
CommandResult run_crop(Engine& engine, const Json& params);
// image.revealAll → {"changed": bool}: image.crop to the union of the canvas
// and every layer's pixels, keeping the cropped pixels.
CommandResult run_reveal_all(Engine& engine, const Json& params);

}  // namespace lf::commands
