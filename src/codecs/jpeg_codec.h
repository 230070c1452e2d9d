#pragma once
// JPEG through libjpeg(-turbo)'s libjpeg API, which keeps YCCK and CMYK as stored.

#include <optional>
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

// The web export's JPEG of packed 8-bit RGB: quality 90 and above keeps full
// chroma, below it 4:2:0; optional progressive scans, DPI, XMP and ICC.
CodecResult<Bytes> encode_jpeg_rgb8(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgb,
                                    std::uint8_t quality, bool progressive, bool optimize_huffman,
                                    const std::optional<Bytes>& icc_profile, std::optional<float> dpi,
                                    const std::optional<Bytes>& xmp);

}  // namespace lf::codecs
