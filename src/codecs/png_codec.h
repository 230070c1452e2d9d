#pragma once
// PNG through libpng, with our own parallel compressor for large images.

#include <span>

#include "codecs/decode_limits.h"
#include "codecs/encode_options.h"
#include "codecs/image_buf.h"

namespace lf::codecs {

CodecResult<ImageBuf> decode_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
CodecResult<Bytes> encode_png(const ImageBuf& image, ColorModel model, SampleFormat sample,
                              const EncodeOptions& options);
CodecResult<Bytes> encode_indexed_png(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> indices,
                                      std::span<const std::uint8_t> palette, std::size_t entries,
                                      bool has_transparent, std::uint8_t transparent_index);
// A libpng error text → LimitExceeded for its memory limit, else Malformed.
CodecError map_png_decode_error(std::string_view decoder_message);

// The zlib stream of filtered rows compressed in stripes on up to 32 threads;
// none when a stripe fails (the caller then takes the standard road).
// Stripe boundaries depend only on the image height, so the bytes do not
// depend on the number of threads.
std::optional<Bytes> png_parallel_zlib(std::span<const std::uint8_t> pixels, std::size_t row_length,
                                       std::size_t bytes_per_pixel, std::uint32_t height, int level,
                                       unsigned threads);
// Largest IDAT payload we write; longer streams are split over several chunks.
inline constexpr std::size_t kPngIdatChunk = std::size_t{1} << 20;

}  // namespace lf::codecs
