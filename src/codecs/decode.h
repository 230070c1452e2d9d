#pragma once
// The decode dispatcher: one reader per format, every reader under the
// caller's limits, and one finishing step that turns the image upright.

#include <span>

#include "codecs/decode_limits.h"
#include "codecs/image_buf.h"
#include "codecs/tiff_directory.h"

namespace lf::codecs {

CodecResult<ImageBuf> decode_image(ImageFormat format, std::span<const std::uint8_t> bytes,
                                   const DecodeLimits& limits = {});
// Default limits, format by signature; Unrecognized when nothing matches.
CodecResult<ImageBuf> decode_image_sniffed(std::span<const std::uint8_t> bytes);
CodecResult<ImageBuf> finish_decoded_image(ImageBuf image, std::uint16_t orientation, const DecodeLimits& limits);
// The first image directory of a TIFF or BigTIFF file.
CodecResult<Ifd> check_tiff_header(std::span<const std::uint8_t> bytes);

}  // namespace lf::codecs
