#pragma once
// A document written as one flat raster file with notes on what the file
// does not keep. Duotone documents go out as RGB with their inks as a Gradient
// Map, Indexed documents saved as PNG as an 8-bit palette PNG, everything else
// flattened, adapted to the format and encoded by the codecs.

#include "codecs/image_format.h"
#include "doc/document.h"
#include "io/interchange_error.h"
#include "io/interchange_records.h"

namespace lf::io {

IoResult<ExportedFile> export_flat_image(const doc::Document& document, codecs::ImageFormat format,
                                         const ExportOptions& options);

// True unless the note speaks of flattening.
bool not_flatten_note(std::string_view note);

}  // namespace lf::io
