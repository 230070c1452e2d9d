#pragma once
// Internal helpers of the surface: walking a rectangle tile by tile, moving
// rows of samples between stored bytes and f32 values, and locating the pixels
// of a tile that differ from the default pixel.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "color/pixel_format.h"
#include "geom/rect.h"
#include "raster/surface.h"

namespace lf::raster::detail {

static_assert(std::endian::native == std::endian::little, "tiles store little-endian samples");

inline std::int32_t clamp_i32(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

// Calls fn(key, part) for every tile of the rectangle's tile range, rows
// outside and columns inside, with the part of the rectangle in that tile.
template <class Fn>
void for_each_tile_part(const geom::Rect& rect, Fn&& fn) {
    if (rect.is_empty()) return;
    const std::int32_t tx0 = rect.x0 >> 8;
    const std::int32_t tx1 = (rect.x1 - 1) >> 8;
    const std::int32_t ty0 = rect.y0 >> 8;
    const std::int32_t ty1 = (rect.y1 - 1) >> 8;
    for (std::int32_t ty = ty0; ty <= ty1; ++ty) {
        for (std::int32_t tx = tx0; tx <= tx1; ++tx) {
            const TileKey key{tx, ty};
            fn(key, rect.intersect(tile_square(key)));
        }
    }
}

// Byte offset of pixel (x, y) inside its tile.
inline std::size_t offset_in_tile(std::int32_t x, std::int32_t y, std::size_t bpp) {
    return (static_cast<std::size_t>(y & 255) * 256 + static_cast<std::size_t>(x & 255)) * bpp;
}

inline constexpr auto kU8ToF32 = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<float>(i) / 255.0f;
    return t;
}();

// n samples of type s at src to normalised f32 at dst.
inline void load_samples(const std::uint8_t* src, std::size_t n, color::SampleType s, float* dst) {
    switch (s) {
        case color::SampleType::U8: {
            std::size_t i = 0;
#if defined(__SSE2__)
            // v / 255 in single precision, exactly as the scalar form divides.
            const __m128 k255 = _mm_set1_ps(255.0f);
            const __m128i zero = _mm_setzero_si128();
            for (; i + 16 <= n; i += 16) {
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
                const __m128i lo = _mm_unpacklo_epi8(b, zero);
                const __m128i hi = _mm_unpackhi_epi8(b, zero);
                _mm_storeu_ps(dst + i, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)), k255));
                _mm_storeu_ps(dst + i + 4, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)), k255));
                _mm_storeu_ps(dst + i + 8, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)), k255));
                _mm_storeu_ps(dst + i + 12, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)), k255));
            }
#endif
            for (; i < n; ++i) dst[i] = kU8ToF32[src[i]];
            return;
        }
        case color::SampleType::U16:
            for (std::size_t i = 0; i < n; ++i) {
                const auto v = static_cast<std::uint16_t>(src[2 * i] | (src[2 * i + 1] << 8));
                dst[i] = static_cast<float>(v) / 65535.0f;
            }
            return;
        case color::SampleType::F32:
            std::memcpy(dst, src, n * 4);
            return;
    }
}

// n f32 values at src to samples of type s at dst (clamped and rounded for
// U8/U16, bits unchanged for F32).
inline void store_samples(const float* src, std::size_t n, color::SampleType s, std::uint8_t* dst) {
    switch (s) {
        case color::SampleType::U8: {
            std::size_t i = 0;
#if defined(__SSE2__)
            // clamp(v, 0, 1) * 255 + 0.5, truncated: the scalar rule. maxps
            // gives its second operand for a NaN, so a NaN becomes 0 as well.
            const __m128 zero = _mm_setzero_ps();
            const __m128 one = _mm_set1_ps(1.0f);
            const __m128 k255 = _mm_set1_ps(255.0f);
            const __m128 half = _mm_set1_ps(0.5f);
            const auto quantise = [&](const float* p) {
                const __m128 c = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(p), zero), one);
                return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, k255), half));
            };
            for (; i + 16 <= n; i += 16) {
                const __m128i a = _mm_packs_epi32(quantise(src + i), quantise(src + i + 4));
                const __m128i b = _mm_packs_epi32(quantise(src + i + 8), quantise(src + i + 12));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
            }
#endif
            for (; i < n; ++i) dst[i] = color::f32_to_u8(src[i]);
            return;
        }
        case color::SampleType::U16:
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint16_t u = color::f32_to_u16(src[i]);
                dst[2 * i] = static_cast<std::uint8_t>(u);
                dst[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
            }
            return;
        case color::SampleType::F32:
            std::memcpy(dst, src, n * 4);
            return;
    }
}

// Copies of one pixel's bytes side by side.
inline void repeat_pixel(std::uint8_t* dst, std::size_t count, std::span<const std::uint8_t> pixel) {
    const std::size_t n = pixel.size();
    if (n == 0 || count == 0) return;
    if (n == 1) {
        std::memset(dst, pixel[0], count);
        return;
    }
    std::memcpy(dst, pixel.data(), n);
    // Doubling copy: each memcpy duplicates what is already there.
    std::size_t done = 1;
    while (done < count) {
        const std::size_t take = std::min(done, count - done);
        std::memcpy(dst + done * n, dst, take * n);
        done += take;
    }
}

// One tile row (256 pixels) of the default pixel.
inline std::vector<std::uint8_t> default_row(std::span<const std::uint8_t> pixel) {
    std::vector<std::uint8_t> row(pixel.size() * 256);
    repeat_pixel(row.data(), 256, pixel);
    return row;
}

// Index of the first byte where a and b differ, or n when they are equal.
inline std::size_t first_diff_byte(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return i;
    return n;
}

// Index of the last byte where a and b differ; only called when they differ.
inline std::size_t last_diff_byte(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t i = n;
    for (; i >= 8; i -= 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i - 8, 8);
        std::memcpy(&y, b + i - 8, 8);
        if (x != y) return i - 1 - static_cast<std::size_t>(std::countl_zero(x ^ y) / 8);
    }
    for (; i > 0; --i)
        if (a[i - 1] != b[i - 1]) return i - 1;
    return 0;
}

// Tile-local bounds of the pixels that differ from the default, half-open, in 0..256.
struct LocalBounds {
    std::uint16_t x0, y0, x1, y1;
};

// Scans whole rows of `bytes` (a trailing partial row is ignored) against a
// row of default pixels: first and last differing pixel per row, compared as
// whole pixels (a pixel differs when any of its bytes does).
inline std::optional<LocalBounds> scan_tile_bounds(std::span<const std::uint8_t> bytes,
                                                   std::span<const std::uint8_t> def_row, std::size_t bpp) {
    const std::size_t stride = def_row.size();
    if (bpp == 0 || stride == 0) return std::nullopt;
    const std::size_t rows = std::min<std::size_t>(bytes.size() / stride, 256);
    std::size_t left = 256, right = 0, top = 256, bottom = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint8_t* row = bytes.data() + r * stride;
        const std::size_t first = first_diff_byte(row, def_row.data(), stride);
        if (first == stride) continue;
        const std::size_t last = last_diff_byte(row, def_row.data(), stride);
        left = std::min(left, first / bpp);
        right = std::max(right, last / bpp + 1);
        if (top == 256) top = r;
        bottom = r + 1;
    }
    if (top == 256) return std::nullopt;
    return LocalBounds{static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(top),
                       static_cast<std::uint16_t>(right), static_cast<std::uint16_t>(bottom)};
}

// Document rectangle of tile-local bounds, additions saturating.
inline geom::Rect document_rect(TileKey key, const LocalBounds& b) {
    const std::int64_t ox = std::int64_t{key.tx} * 256;
    const std::int64_t oy = std::int64_t{key.ty} * 256;
    return {clamp_i32(ox + b.x0), clamp_i32(oy + b.y0), clamp_i32(ox + b.x1), clamp_i32(oy + b.y1)};
}

// True when every whole pixel of the tile equals the default pixel (def_row
// holds 256 default pixels of bpp bytes).
inline bool tile_is_default(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> def_row,
                            std::size_t bpp) {
    const std::size_t stride = def_row.size();
    const std::size_t rows = bytes.size() / stride;
    for (std::size_t r = 0; r < rows; ++r)
        if (std::memcmp(bytes.data() + r * stride, def_row.data(), stride) != 0) return false;
    const std::size_t rest = (bytes.size() - rows * stride) / bpp * bpp;
    return std::memcmp(bytes.data() + rows * stride, def_row.data(), rest) == 0;
}

// Converts n stored pixels of `s` to RGBA (the 8-bit RGB and grey formats with
// alpha directly, everything else through `convert`).
void convert_row_rgba_for(const Surface& s, const std::uint8_t* src, std::size_t n, std::array<float, 4>* out,
                          PixelConverter convert);

}  // namespace lf::raster::detail
