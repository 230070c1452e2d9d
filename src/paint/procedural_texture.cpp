#include "paint/procedural_texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/saturate.h"
#include "paint/stamp_generator.h"

namespace lf::paint {

namespace {

constexpr std::uint64_t kHashSeedMul = 0xA24BAED4963EE407ull;
constexpr std::uint64_t kTextureSeedMul = 0x100000001B3ull;
constexpr std::uint64_t kOctaveSeedStep = 7919;

float smoothstep(float t) { return t * t * (3.0f - 2.0f * t); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

std::uint32_t wrap(std::int64_t v, std::int32_t period) {
    const std::int64_t p = period;
    return static_cast<std::uint32_t>(((v % p) + p) % p);
}

// Four octaves of value noise whose periods start at `base` and double, each
// spanning whole periods across the unit square; normalised to 0..1.
float fractal(float u, float v, std::int32_t base, std::uint64_t e) {
    float sum = 0;
    float weight = 1;
    for (std::uint64_t k = 0; k < 4; ++k) {
        const std::int32_t period = base << k;
        const auto p = static_cast<float>(period);
        sum += weight * value_noise(u * p, v * p, period, e + kOctaveSeedStep * k);
        weight *= 0.5f;
    }
    return sum / 1.875f;
}

}  // namespace

float hash01(std::uint64_t seed, std::uint32_t x, std::uint32_t y) {
    std::uint64_t v = seed * kHashSeedMul;
    v ^= (static_cast<std::uint64_t>(x) << 32) | y;
    return static_cast<float>(splitmix64(v) >> 40) * 0x1p-24f;
}

float value_noise(float x, float y, std::int32_t period, std::uint64_t seed) {
    if (period <= 0) period = 1;  // every caller passes a positive constant
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const std::int64_t x0 = lf::saturating_cast<std::int32_t>(fx);
    const std::int64_t y0 = lf::saturating_cast<std::int32_t>(fy);
    const std::uint32_t ax = wrap(x0, period), bx = wrap(x0 + 1, period);
    const std::uint32_t ay = wrap(y0, period), by = wrap(y0 + 1, period);
    const float sx = smoothstep(x - fx);
    const float sy = smoothstep(y - fy);
    const float low = lerp(hash01(seed, ax, ay), hash01(seed, bx, ay), sx);
    const float high = lerp(hash01(seed, ax, by), hash01(seed, bx, by), sx);
    return lerp(low, high, sy);
}

TextureImage procedural_texture(PaperTexture style, std::uint32_t size, std::uint32_t seed) {
    const std::uint32_t n = std::clamp<std::uint32_t>(size, 8, 1024);
    const std::uint64_t e = static_cast<std::uint64_t>(seed) * kTextureSeedMul + 17;
    TextureImage out{n, n, std::vector<float>(static_cast<std::size_t>(n) * n)};
    const auto nf = static_cast<float>(n);
    for (std::uint32_t y = 0; y < n; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / nf;
        const float cy = (static_cast<float>(y) + 0.5f) / 8.0f;
        const float fy = cy - std::trunc(cy);
        float* row = out.samples.data() + static_cast<std::size_t>(y) * n;
        for (std::uint32_t x = 0; x < n; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / nf;
            const float cx = (static_cast<float>(x) + 0.5f) / 8.0f;
            const float fx = cx - std::trunc(cx);
            float value = 0;
            switch (style) {
                case PaperTexture::Noise: value = fractal(u, v, 8, e); break;
                case PaperTexture::Canvas: {
                    const auto cell = static_cast<std::uint64_t>(std::floor(cx)) + static_cast<std::uint64_t>(std::floor(cy));
                    const float s = (cell % 2 == 0) ? std::sin(std::numbers::pi_v<float> * fx)
                                                    : std::sin(std::numbers::pi_v<float> * fy);
                    value = std::clamp(0.65f * s + 0.25f + 0.15f * (hash01(e, x, y) - 0.5f), 0.0f, 1.0f);
                    break;
                }
                case PaperTexture::Paper: {
                    const float sum = fractal(u, v, 16, e);
                    value = std::clamp((sum - 0.5f) * 2.2f + 0.5f + 0.35f * (hash01(e ^ 0x55, x, y) - 0.5f), 0.0f,
                                       1.0f);
                    break;
                }
                case PaperTexture::Dots: {
                    const float d = std::sqrt((fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f));
                    const float c = std::clamp((0.35f - d) / 0.1f + 0.5f, 0.0f, 1.0f);
                    value = 1.0f - smoothstep(c);
                    break;
                }
            }
            row[x] = value;
        }
    }
    return out;
}

}  // namespace lf::paint
