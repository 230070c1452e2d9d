#pragma once
// WebP through libwebp (with demux for animations and metadata chunks); the
// extended RIFF container is assembled by our own code.

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "codecs/decode_limits.h"
#include "codecs/encode_options.h"
#include "codecs/image_buf.h"

namespace lf::codecs {

CodecResult<ImageBuf> decode_webp(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
CodecResult<Bytes> encode_webp(const ImageBuf& image, ColorModel model, SampleFormat sample,
                               const EncodeOptions& options);

// Appends fourcc (least significant byte first), the LE32 length, the payload
// and a pad byte after an odd payload; refuses payloads of 2^32 bytes or more.
CodecResult<void> write_riff_chunk(Bytes& out, std::uint32_t fourcc, std::span<const std::uint8_t> payload);
constexpr std::uint32_t fourcc(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
           std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

struct RiffChunk {
    std::string_view code;
    std::span<const std::uint8_t> payload;
};
CodecResult<std::vector<RiffChunk>> parse_webp_chunks(std::span<const std::uint8_t> data);
// 0 lossy, 1 lossless, 2 otherwise (animated, no image chunk, not WebP).
int webp_kind(std::span<const std::uint8_t> data);

}  // namespace lf::codecs
