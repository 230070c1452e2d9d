#pragma once
// A decoded flat picture as a new document with one "Background" layer.

#include <string>

#include "codecs/image_buf.h"
#include "io/interchange_error.h"
#include "io/interchange_records.h"

namespace lf::io {

// Mode from the layout, depth from the samples (16-bit float widened to 32),
// the layer always with alpha (locked for transparency and position when the
// picture had none); profile, EXIF, XMP and resolution copied. Notes: the
// decode notes, then the float note, then the dropped text entries. Pixels are
// converted in bands of about 32 MiB so the extra memory stays small.
IoResult<ImportedDocument> import_flat_image(std::string name, codecs::ImageBuf image);

}  // namespace lf::io
