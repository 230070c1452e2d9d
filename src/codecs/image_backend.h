#pragma once
// GIF, BMP, TGA, ICO, QOI and Radiance HDR: giflib for GIF and stb_image for
// BMP and TGA pixels, our own code for QOI, ICO and Radiance HDR, and our own
// writers for all six.

#include <optional>
#include <span>

#include "codecs/decode_limits.h"
#include "codecs/image_buf.h"

namespace lf::codecs {

CodecResult<ImageBuf> decode_with_image_backend(ImageFormat format, std::span<const std::uint8_t> bytes,
                                                const DecodeLimits& limits);
// FirstFrameOnly when the GIF holds two or more images (with the count when
// the walk reached the trailer).
std::optional<DecodeNote> count_gif_frames(std::span<const std::uint8_t> bytes);

// Writers; the image is already in the writer's layout (see encode_image).
CodecResult<Bytes> encode_with_image_backend(const ImageBuf& image, ImageFormat format);

CodecResult<ImageBuf> decode_qoi(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
CodecResult<Bytes> encode_qoi(const ImageBuf& image);
CodecResult<ImageBuf> decode_ico(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);

}  // namespace lf::codecs
