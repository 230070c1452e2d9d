#include "codecs/decode_limits.h"

#include <fmt/format.h>
#include <limits>

namespace lf::codecs {

CodecResult<void> check_decode_limits(const DecodeLimits& limits, std::uint32_t width, std::uint32_t height,
                                      std::uint64_t bytes_per_pixel) {
    if (width == 0 || height == 0)
        return std::unexpected(CodecError::invalid(fmt::format("zero-sized image {}x{}", width, height)));
    if (width > limits.max_width || height > limits.max_height)
        return std::unexpected(CodecError::limit(fmt::format("dimensions {}x{} exceed max {}x{}", width, height,
                                                             limits.max_width, limits.max_height)));
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels > limits.max_pixels)
        return std::unexpected(CodecError::limit(fmt::format("{} pixels exceed max {}", pixels, limits.max_pixels)));
    std::uint64_t bytes;
    if (__builtin_mul_overflow(pixels, bytes_per_pixel, &bytes)) bytes = std::numeric_limits<std::uint64_t>::max();
    if (bytes > limits.max_alloc)
        return std::unexpected(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", bytes, limits.max_alloc)));
    return {};
}

CodecResult<void> check_decode_limits_for_layout(const DecodeLimits& limits, std::uint32_t width,
                                                 std::uint32_t height, ColorModel model, SampleFormat sample) {
    return check_decode_limits(limits, width, height, pixel_bytes(model, sample));
}

}  // namespace lf::codecs
