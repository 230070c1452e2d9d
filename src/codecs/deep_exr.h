#pragma once
// Deep OpenEXR parts (scan lines and single-level tiles, NONE/RLE/ZIPS),
// read byte by byte and composited front to back into a flat image.

#include <ImfMultiPartInputFile.h>
#include <span>

#include "codecs/decode_limits.h"
#include "codecs/image_buf.h"

namespace lf::codecs {

// The header section has been parsed into `file`; the rest is read here.
CodecResult<ImageBuf> decode_deep_exr(std::span<const std::uint8_t> bytes, Imf::MultiPartInputFile& file,
                                      const DecodeLimits& limits);
// Exactly `expected` unpacked bytes of a NONE, RLE or ZIPS block.
CodecResult<Bytes> decompress_deep_block(int compression, std::span<const std::uint8_t> packed,
                                         std::uint64_t expected, std::string_view what);

}  // namespace lf::codecs
