#pragma once
// Size limits of one decode, tested by every reader before it allocates.

#include <cstdint>

#include "codecs/codec_error.h"
#include "codecs/image_buf.h"

namespace lf::codecs {

struct DecodeLimits {
    std::uint64_t max_pixels = 1073741824ull;  // 2^30
    std::uint64_t max_alloc = 8589934592ull;   // 8 GiB
    std::uint32_t max_width = 262144;
    std::uint32_t max_height = 262144;
    bool keep_orientation = false;  // leave the stored orientation alone
};

// Zero size, then sides, then pixel count, then bytes (saturating); equal passes.
CodecResult<void> check_decode_limits(const DecodeLimits& limits, std::uint32_t width, std::uint32_t height,
                                      std::uint64_t bytes_per_pixel);
CodecResult<void> check_decode_limits_for_layout(const DecodeLimits& limits, std::uint32_t width,
                                                 std::uint32_t height, ColorModel model, SampleFormat sample);

}  // namespace lf::codecs
