#pragma once
// Turns a decoded image upright by its EXIF orientation (1..8) and resets the
// orientation recorded in its metadata.

#include <cstdint>

#include "codecs/image_buf.h"

namespace lf::codecs {

// Values outside 2..8 return the image unchanged.
CodecResult<ImageBuf> apply_exif_orientation(ImageBuf image, std::uint16_t orientation);

}  // namespace lf::codecs
