#include "paint/procedural_texture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lf::paint {
namespace {

constexpr PaperTexture kStyles[] = {PaperTexture::Noise, PaperTexture::Canvas, PaperTexture::Paper, PaperTexture::Dots};

float at(const TextureImage& t, std::uint32_t x, std::uint32_t y) { return t.samples[y * t.width + x]; }

TEST(Hash01, IsTheTopOfTheSplitMix64Output) {
    // SplitMix64's first output from state 0 is 0xE220A8397B1DCDAF; with seed 0
    // and cell (0, 0) the hash runs exactly that step.
    EXPECT_EQ(hash01(0, 0, 0), static_cast<float>(0xE220A8u) / 16777216.0f);
    // x and y are distinct inputs, not a sum.
    EXPECT_NE(hash01(5, 1, 0), hash01(5, 0, 1));
}

TEST(ValueNoise, HitsTheCellHashAtIntegersAndRepeatsEveryPeriod) {
    const std::uint64_t seed = 99;
    EXPECT_EQ(value_noise(3, 5, 8, seed), hash01(seed, 3, 5));
    EXPECT_EQ(value_noise(-1, 0, 8, seed), hash01(seed, 7, 0));
    EXPECT_EQ(value_noise(8, 2, 8, seed), value_noise(0, 2, 8, seed));
    for (float x : {0.3f, 2.75f, 6.5f}) {
        EXPECT_NEAR(value_noise(x + 16, 1.25f, 16, seed), value_noise(x, 1.25f, 16, seed), 1e-6);
        EXPECT_NEAR(value_noise(x, 1.25f - 16, 16, seed), value_noise(x, 1.25f, 16, seed), 1e-6);
        const float v = value_noise(x, x * 0.5f, 16, seed);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
    // Cells beyond the i32 range saturate instead of overflowing.
    const float far = value_noise(-1e30f, 1e30f, 8, seed);
    EXPECT_GE(far, 0.0f);
    EXPECT_LT(far, 1.0f);
}

TEST(ProceduralTexture, GridSizeIsLimitedTo8Through1024) {
    for (auto [size, n] : {std::pair{0u, 8u}, {8u, 8u}, {9u, 9u}, {300u, 300u}, {1025u, 1024u}, {100000u, 1024u}}) {
        const auto t = procedural_texture(PaperTexture::Dots, size, 1);
        EXPECT_EQ(t.width, n) << size;
        EXPECT_EQ(t.height, n) << size;
        EXPECT_EQ(t.samples.size(), std::size_t{n} * n);
    }
}

TEST(ProceduralTexture, ValuesStayInRangeAndDependOnlyOnTheArguments) {
    for (auto style : kStyles) {
        const auto a = procedural_texture(style, 64, 7);
        EXPECT_EQ(a, procedural_texture(style, 64, 7));
        float lo = 1, hi = 0;
        for (float v : a.samples) {
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_GT(hi - lo, 0.3f) << static_cast<int>(style);  // a pattern, not a flat fill
        const bool seeded = style != PaperTexture::Dots;
        EXPECT_EQ(a != procedural_texture(style, 64, 8), seeded) << static_cast<int>(style);
    }
}

TEST(ProceduralTexture, RepeatsOfTheRegularPatterns) {
    const auto dots = procedural_texture(PaperTexture::Dots, 40, 3);
    const auto canvas = procedural_texture(PaperTexture::Canvas, 64, 3);
    for (std::uint32_t y = 0; y < 24; ++y) {
        for (std::uint32_t x = 0; x < 24; ++x) {
            EXPECT_EQ(at(dots, x, y), at(dots, x + 8, y));
            EXPECT_EQ(at(dots, x, y), at(dots, x, y + 8));
            // The weave repeats every 16 samples; only the per-sample jitter
            // (at most 0.075 either way) differs.
            EXPECT_NEAR(at(canvas, x, y), at(canvas, x + 16, y + 16), 0.15f);
        }
    }
    // Dot centres are 0, the space between them 1.
    EXPECT_EQ(at(dots, 3, 3), 0.0f);
    EXPECT_EQ(at(dots, 7, 7), 1.0f);
}

TEST(ProceduralTexture, NoiseAndPaperTileSeamlessly) {
    // Across the wrap (last column to first) the change is no larger than
    // between neighbours inside the grid.
    for (auto style : {PaperTexture::Noise, PaperTexture::Paper}) {
        for (std::uint32_t n : {37u, 64u}) {
            const auto t = procedural_texture(style, n, 11);
            float inner = 0, wrap = 0;
            for (std::uint32_t y = 0; y < n; ++y) {
                for (std::uint32_t x = 0; x + 1 < n; ++x) inner = std::max(inner, std::abs(at(t, x + 1, y) - at(t, x, y)));
                wrap = std::max(wrap, std::abs(at(t, 0, y) - at(t, n - 1, y)));
                wrap = std::max(wrap, std::abs(at(t, y, 0) - at(t, y, n - 1)));
            }
            EXPECT_LE(wrap, inner * 1.05f) << static_cast<int>(style) << " n=" << n;
        }
    }
}

}  // namespace
}  // namespace lf::paint
