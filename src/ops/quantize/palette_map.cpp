#include "ops/quantize/palette_map.h"

#include <algorithm>
#include <cmath>

#include "core/panic.h"
#include "core/parallel.h"

namespace lf::ops {
namespace {

constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21}};

std::size_t nearest(std::span<const PaletteColor> palette, float r, float g, float b) {
    std::size_t best = 0;
    float best_d = INFINITY;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const float dr = r - palette[i][0], dg = g - palette[i][1], db = b - palette[i][2];
        const float d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

float clamp255(float v) { return (v == v ? std::clamp(v, 0.0f, 1.0f) : 0.0f) * 255.0f; }

void check_palette(std::span<const PaletteColor> palette) {
    if (palette.empty() || palette.size() > 256) panic("palette must hold 1 to 256 colours");
}

}  // namespace

void map_row_to_palette(std::span<float> pixels, std::span<std::uint8_t> indices, std::size_t y,
                        std::span<const PaletteColor> palette, DitherMode mode, float amplitude,
                        std::optional<std::uint8_t> transparent) {
    check_palette(palette);
    const std::size_t n = std::min(pixels.size() / 4, indices.size());
    for (std::size_t x = 0; x < n; ++x) {
        float* px = pixels.data() + x * 4;
        const float a = px[3];
        if (a < 0.5f) {
            if (transparent) {
                indices[x] = *transparent;
                px[0] = px[1] = px[2] = px[3] = 0.0f;
                continue;
            }
            if (!(a > 0.0f)) continue;
        }
        float d = 0.0f;
        if (mode == DitherMode::Pattern) {
            d = ((static_cast<float>(kBayer[y % 8][x % 8]) + 0.5f) / 64.0f - 0.5f) * amplitude;
        } else if (mode == DitherMode::Noise) {
            std::uint32_t h = (static_cast<std::uint32_t>(x) * 0x8DA6B343u) ^
                              ((static_cast<std::uint32_t>(y) * 0xD8163841u) ^ 0x8DBAE5D9u);
            h ^= h >> 13;
            h *= 0x5BD1E995u;
            h ^= h >> 15;
            d = (static_cast<float>(h & 0xFFFFu) / 65535.0f - 0.5f) * amplitude;
        }
        const std::size_t i = nearest(palette, clamp255(px[0] + d), clamp255(px[1] + d), clamp255(px[2] + d));
        indices[x] = static_cast<std::uint8_t>(i);
        for (int k = 0; k < 3; ++k) px[k] = static_cast<float>(palette[i][k]) / 255.0f;
        px[3] = transparent ? 1.0f : a;
    }
}

std::vector<std::uint8_t> map_to_palette(std::span<float> pixels, std::size_t width,
                                         std::span<const PaletteColor> palette, const PaletteOptions& options) {
    check_palette(palette);
    const std::size_t count = pixels.size() / 4;
    std::vector<std::uint8_t> indices(count, 0);
    if (count == 0 || width == 0) return indices;
    const float amount = options.amount == options.amount ? std::clamp(options.amount, 0.0f, 1.0f) : 0.0f;
    const float amplitude =
        std::min(1.0f / std::max(std::cbrt(static_cast<float>(palette.size())), 1.0f), 0.5f) * amount;
    const std::size_t rows = (count + width - 1) / width;
    if (options.dither != DitherMode::Diffusion) {
        core::parallel_for(rows, [&](std::size_t y) {
            const std::size_t n = std::min(width, count - y * width);
            map_row_to_palette(pixels.subspan(y * width * 4, n * 4), std::span(indices).subspan(y * width, n), y,
                               palette, options.dither, amplitude, options.transparent);
        });
        return indices;
    }
    // Floyd-Steinberg error diffusion, left to right, scaled by the amount.
    std::vector<float> err_this((width + 2) * 3, 0.0f), err_next((width + 2) * 3, 0.0f);
    for (std::size_t y = 0; y < rows; ++y) {
        const std::size_t n = std::min(width, count - y * width);
        std::fill(err_next.begin(), err_next.end(), 0.0f);
        for (std::size_t x = 0; x < n; ++x) {
            float* px = pixels.data() + (y * width + x) * 4;
            const float a = px[3];
            if (a < 0.5f) {
                if (options.transparent) {
                    indices[y * width + x] = *options.transparent;
                    px[0] = px[1] = px[2] = px[3] = 0.0f;
                    continue;
                }
                if (!(a > 0.0f)) continue;
            }
            float want[3];
            for (int k = 0; k < 3; ++k) want[k] = clamp255(px[k]) + err_this[(x + 1) * 3 + k];
            const std::size_t i = nearest(palette, std::clamp(want[0], 0.0f, 255.0f), std::clamp(want[1], 0.0f, 255.0f),
                                          std::clamp(want[2], 0.0f, 255.0f));
            indices[y * width + x] = static_cast<std::uint8_t>(i);
            for (int k = 0; k < 3; ++k) {
                const float e = (want[k] - static_cast<float>(palette[i][k])) * amount;
                err_this[(x + 2) * 3 + k] += e * 7.0f / 16.0f;
                err_next[x * 3 + k] += e * 3.0f / 16.0f;
                err_next[(x + 1) * 3 + k] += e * 5.0f / 16.0f;
                err_next[(x + 2) * 3 + k] += e * 1.0f / 16.0f;
                px[k] = static_cast<float>(palette[i][k]) / 255.0f;
            }
            px[3] = options.transparent ? 1.0f : a;
        }
        std::swap(err_this, err_next);
    }
    return indices;
}

}  // namespace lf::ops
