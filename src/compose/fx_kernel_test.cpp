#include "compose/fx_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace lf::compose::effects {
namespace {

doc::Contour line(float a, float b) { return doc::CustomContour{"line", {{0, a}, {1, b}}}; }

TEST(BlurKernel, RadiusAndWeights) {
    for (float s : {0.0f, 0.5f, 1.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(blur_kernel(s).radius, 0u) << s;
        EXPECT_EQ(blur_kernel(s).weights, std::vector<float>{1.0f});
    }
    const struct {
        float size;
        std::size_t radius;
        std::vector<double> sixty_fourths_or_fraction;
        double denom;
    } cases[] = {
        {1.5f, 2, {1, 8, 18, 8, 1}, 36},
        {3.0f, 2, {1, 2, 3, 2, 1}, 9},
        {4.0f, 4, {1, 4, 8, 12, 14, 12, 8, 4, 1}, 64},  // the box 1/8, 1/4, 1/4, 1/4, 1/8 twice
    };
    for (const auto& c : cases) {
        const Kernel k = blur_kernel(c.size);
        EXPECT_EQ(k.radius, c.radius) << c.size;
        ASSERT_EQ(k.weights.size(), c.sixty_fourths_or_fraction.size()) << c.size;
        for (std::size_t i = 0; i < k.weights.size(); ++i)
            EXPECT_NEAR(k.weights[i], c.sixty_fourths_or_fraction[i] / c.denom, 1e-7) << c.size << " " << i;
    }
    const Kernel big = blur_kernel(std::numeric_limits<float>::infinity());
    EXPECT_EQ(big.radius, kMaxKernelRadius);
    EXPECT_NEAR(std::accumulate(big.weights.begin(), big.weights.end(), 0.0), 1.0, 1e-4);
}

TEST(TransposeBlocks, MovesEveryValue) {
    const std::size_t w = 70, h = 37;
    std::vector<float> v(w * h);
    std::iota(v.begin(), v.end(), 0.0f);
    const std::vector<float> t = transpose_blocks(v, w, h);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) ASSERT_EQ(t[y + h * x], v[x + w * y]);
    EXPECT_EQ(transpose_blocks(t, h, w), v);
}

TEST(ContourLut, GlowRangeSqueezesTheCurve) {
    const auto lin = contour_lut(doc::LinearContour{}, 0.5f);
    ASSERT_TRUE(lin);
    EXPECT_NEAR(lut_lookup(*lin, 0.25f), 0.5f, 1e-6f);
    for (float x : {0.5f, 0.7f, 1.0f}) EXPECT_NEAR(lut_lookup(*lin, x), 1.0f, 2e-4f);  // to the table's step
    EXPECT_FALSE(contour_lut(doc::LinearContour{}, 1.2f));
    EXPECT_FALSE(contour_lut(doc::LinearContour{}, std::numeric_limits<float>::quiet_NaN()));
    const auto plain = contour_lut(line(0.2f, 0.8f), 1.2f);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, build_curve_lut(std::get<doc::CustomContour>(line(0.2f, 0.8f)).points));
    // Below 0.01 counts as 0.01.
    EXPECT_EQ(*contour_lut(line(0.2f, 0.8f), 0.001f), *contour_lut(line(0.2f, 0.8f), 0.01f));
    EXPECT_NEAR(lut_lookup(*contour_lut(line(0.2f, 0.8f), 0.5f), 0.25f), 0.5f, 1e-5f);
}

TEST(ContourLut, BevelRangeSqueezesIntoTheTop) {
    const doc::BevelContour bc{line(0.2f, 0.8f), 0.25f, false};
    const Lut t = bevel_contour_lut(bc);
    for (float x : {0.0f, 0.5f, 0.75f}) EXPECT_NEAR(lut_lookup(t, x), 0.2f, 2e-4f) << x;
    EXPECT_NEAR(lut_lookup(t, 0.875f), 0.5f, 1e-5f);
    EXPECT_NEAR(lut_lookup(t, 1.0f), 0.8f, 1e-6f);
    EXPECT_EQ(bevel_contour_lut({line(0.2f, 0.8f), 0.0f, false}), bevel_contour_lut({line(0.2f, 0.8f), 0.01f, false}));
    const Lut id = bevel_contour_lut({doc::LinearContour{}, 1.0f, false});
    for (std::size_t i = 0; i < kLutSize; i += 101) EXPECT_NEAR(id[i], static_cast<float>(i) / 4095.0f, 1e-6f);
}

TEST(ContourCurve, AppliedDirectlyWithClamping) {
    const Map m(3, 1, std::vector<float>{-0.5f, 0.3f, 1.7f});
    EXPECT_EQ(apply_contour_curve(m, doc::LinearContour{}), m);
    const Map single = apply_contour_curve(m, doc::CustomContour{"one", {{0.5f, 0.9f}}});
    EXPECT_NEAR(single.values[0], 0.0f, 1e-6f);
    EXPECT_NEAR(single.values[1], 0.3f, 1e-6f);
    EXPECT_NEAR(single.values[2], 1.0f, 1e-6f);
    const Map inv = apply_contour_curve(m, doc::CustomContour{"inv", {{0, 1}, {1, 0}}});
    EXPECT_NEAR(inv.values[1], 0.7f, 1e-5f);
}

}  // namespace
}  // namespace lf::compose::effects
