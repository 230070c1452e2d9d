#pragma once
// The one flat image a document exports as: a single plain pixel layer is
// copied out as it is (CMYK stays CMYK); anything else is composited in bands
// and converted to grey or RGB samples on up to 32 threads.

#include <string>
#include <vector>

#include "codecs/image_buf.h"
#include "doc/document.h"
#include "io/interchange_error.h"
#include "raster/surface.h"

namespace lf::io {

// The surface of the document's only layer when that layer draws exactly as
// its pixels: visible, full opacity and fill, no mask or enabled vector mask,
// no effects, Normal or Pass Through, no excluded colour channel, neutral
// Blend If, raster in the document's mode and depth with alpha.
const raster::Surface* sole_plain_raster_surface(const doc::Document& document);

// Grey for Bitmap, Grayscale and Duotone; RGB for Indexed and Multichannel;
// the others as they are.
color::ColorMode effective_mode(color::ColorMode mode);

// The document's canvas as an image in its depth with its profile, EXIF, XMP
// and resolution; appends the flattening and mode notes of the composite road
// to `notes`. The alpha channel is left out when every pixel is opaque.
IoResult<codecs::ImageBuf> composite_for_flat_export(const doc::Document& document, std::vector<std::string>& notes);

// Workers of the byte conversion: logical processors, at most 32, at least 1.
// Tests may pin it; 0 restores the machine's count.
unsigned flat_export_workers();
void set_flat_export_workers_for_testing(unsigned workers);

}  // namespace lf::io
