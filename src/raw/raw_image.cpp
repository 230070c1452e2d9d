#include "raw/raw_image.h"

#include <algorithm>
#include <limits>

#include <fmt/core.h>

namespace lf::raw {

const char* raw_format_name(RawFormat f) {
    switch (f) {
        case RawFormat::Dng: return "DNG";
        case RawFormat::Cr2: return "CR2";
        case RawFormat::Cr3: return "CR3";
        case RawFormat::Nef: return "NEF";
        case RawFormat::Arw: return "ARW";
        case RawFormat::Pef: return "PEF";
        case RawFormat::Orf: return "ORF";
        case RawFormat::Rw2: return "RW2";
        case RawFormat::Raf: return "RAF";
        case RawFormat::TiffEp: return "TIFF/EP raw";
    }
    return "TIFF/EP raw";
}

std::uint8_t CfaPattern::color_at(std::uint64_t x, std::uint64_t y) const {
    if (width == 0 || height == 0) return 1;
    const std::uint64_t row = (y + height - origin_y % height) % height;
    const std::uint64_t col = (x + width - origin_x % width) % width;
    const std::uint64_t i = row * width + col;
    return i < colors.size() ? colors[i] : std::uint8_t{1};
}

std::array<std::uint8_t, 4> CfaPattern::block_at(std::uint64_t x, std::uint64_t y) const {
    return {color_at(x, y), color_at(x + 1, y), color_at(x, y + 1), color_at(x + 1, y + 1)};
}

bool CfaPattern::is_bayer() const {
    if (width < 1 || width > 16 || height < 1 || height > 16) return false;
    const auto b = block_at(origin_x, origin_y);
    for (std::uint64_t i = 0; i < height; ++i) {
        for (std::uint64_t j = 0; j < width; ++j) {
            const std::uint64_t k = i * width + j;
            const std::uint8_t c = k < colors.size() ? colors[k] : std::uint8_t{1};
            if (c != b[(i % 2) * 2 + (j % 2)]) return false;
        }
    }
    auto chroma_pair = [](std::uint8_t a, std::uint8_t d) { return a != 1 && d != 1 && a + d == 2; };
    if (b[0] == 1 && b[3] == 1 && chroma_pair(b[1], b[2])) return true;
    if (b[1] == 1 && b[2] == 1 && chroma_pair(b[0], b[3])) return true;
    return false;
}

BlackLevel BlackLevel::constant(float v) { return BlackLevel{{v}, {}, {}, 1, 1}; }

BlackLevel BlackLevel::rephase(const BlackLevel& b, std::uint64_t x, std::uint64_t y) {
    if (b.repeat_rows != 2 || b.repeat_cols != 2 || b.values.size() != 4) return b;
    const std::size_t c = static_cast<std::size_t>((y % 2) * 2 + (x % 2));
    BlackLevel out = b;
    for (std::size_t i = 0; i < 4; ++i) out.values[i] = b.values[c ^ i];
    return out;
}

RawResult<void> check_raw_limits(const codecs::DecodeLimits& limits, std::uint64_t width, std::uint64_t height,
                                 std::uint64_t bytes_per_pixel) {
    if (width == 0 || height == 0) return std::unexpected(RawError::malformed(fmt::format("zero-sized image {}x{}", width, height)));
    if (width > limits.max_width || height > limits.max_height)
        return std::unexpected(RawError::limit(
            fmt::format("dimensions {}x{} exceed {}x{}", width, height, limits.max_width, limits.max_height)));
    // Both sides fit in u32 here, so the product fits in u64.
    const std::uint64_t pixels = width * height;
    if (pixels > limits.max_pixels)
        return std::unexpected(RawError::limit(fmt::format("{} pixels exceed {}", pixels, limits.max_pixels)));
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(pixels, bytes_per_pixel, &bytes)) bytes = std::numeric_limits<std::uint64_t>::max();
    if (bytes > limits.max_alloc)
        return std::unexpected(RawError::limit(fmt::format("{} bytes exceed {}", bytes, limits.max_alloc)));
    return {};
}

std::uint64_t rows_per_band(std::uint64_t width) {
    if (width > 65536) return 1;
    return std::min<std::uint64_t>(256, 65536 / std::max<std::uint64_t>(width, 1));
}

float estimate_white_level(std::span<const std::uint16_t> samples, std::uint32_t bits) {
    const float full = static_cast<float>((1u << std::min(bits, 16u)) - 1u);
    const std::size_t n = samples.size();
    if (n == 0) return full;
    const std::size_t stride = std::max<std::size_t>(1, n / 2000000);
    std::uint16_t m = 0;
    for (std::size_t i = 0; i < n; i += stride) m = std::max(m, samples[i]);
    if (m == 0) return full;
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; i += stride)
        if (static_cast<unsigned>(samples[i]) + m / 256u >= m) ++count;
    const std::size_t sampled = (n + stride - 1) / stride;
    if (count * 2000 >= sampled) return static_cast<float>(m) * 0.995f;
    return full;
}

}  // namespace lf::raw
