#pragma once
// HEIF/HEIC decoding through libheif (no writer in this build).

#include <span>

#include "codecs/decode_limits.h"
#include "codecs/image_buf.h"

namespace lf::codecs {

CodecResult<ImageBuf> decode_heif(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);

}  // namespace lf::codecs
