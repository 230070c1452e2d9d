#pragma once
// JPEG through libjpeg(-turbo)'s libjpeg API, which keeps YCCK and CMYK as stored.

#include <span>

#include "codecs/decode_limits.h"
#include "codecs/encode_options.h"
#include "codecs/image_buf.h"

namespace lf::codecs {

enum class JpegCompleteness { Complete, Truncated, NoImageData };
// Walks the marker structure to tell a whole file from one that ends early.
JpegCompleteness jpeg_completeness(std::span<const std::uint8_t> bytes);

CodecResult<ImageBuf> decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
CodecResult<Bytes> encode_jpeg(const ImageBuf& image, ColorModel model, SampleFormat sample,
                               const EncodeOptions& options);

}  // namespace lf::codecs
