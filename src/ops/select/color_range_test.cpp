#include "ops/select/color_range.h"

#include <gtest/gtest.h>

namespace lf::ops::select {
namespace {

using Px = std::array<float, 4>;

TEST(ColorRangeMask, FuzzinessLocalisationAndAlpha) {
    const float level = 1.0f / 255.0f;
    const std::vector<Px> px{{0.5f, 0.5f, 0.5f, 1}, {0.5f + level, 0.5f, 0.5f, 1}, {0.5f + 20 * level, 0.5f, 0.5f, 1},
                             {0.5f, 0.5f, 0.5f, 0}};
    const ColorSample grey{std::nullopt, 0.5f, 0.5f, 0.5f};
    const std::vector<float> f0 = color_range_mask(px, 4, std::span(&grey, 1), 0, false, 1);
    EXPECT_FLOAT_EQ(f0[0], 1.0f);
    EXPECT_NEAR(f0[1], 0.0f, 1e-4);
    EXPECT_EQ(f0[3], 0.0f);  // transparent
    EXPECT_NEAR(color_range_mask(px, 4, std::span(&grey, 1), 40, false, 1)[2], 1.0f - 20.0f / 41.0f, 1e-4);
    EXPECT_EQ(color_range_mask(px, 4, {}, 40, false, 1), std::vector<float>(4, 0.0f));
    // Localised: the distance weighs only samples with a position.
    const ColorSample placed{std::array<float, 2>{0, 0}, 0.5f, 0.5f, 0.5f};
    const std::vector<Px> row(4, Px{0.5f, 0.5f, 0.5f, 1});
    EXPECT_NEAR(color_range_mask(row, 4, std::span(&placed, 1), 0, true, 4)[2], 0.5f, 1e-6);
    EXPECT_EQ(color_range_mask(row, 4, std::span(&grey, 1), 0, true, 4)[3], 1.0f);
}

TEST(HueRangeMask, HueDistanceTimesChroma) {
    const std::vector<Px> px{{1, 0, 0, 1}, {1, 1, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {1, 0, 1.0f / 6.0f, 1}, {1, 0, 0, 0}};
    const std::vector<float> m = hue_range_mask(px, 0);
    EXPECT_FLOAT_EQ(m[0], 1.0f);                    // red at target 0
    EXPECT_FLOAT_EQ(m[1], 0.0f);                    // yellow, 60 degrees away
    EXPECT_FLOAT_EQ(m[2], 0.0f);                    // grey
    EXPECT_NEAR(m[3], 1.0f - 10.0f / 60.0f, 1e-5);  // hue 350
    EXPECT_FLOAT_EQ(m[4], 0.0f);                    // transparent
}

}  // namespace
}  // namespace lf::ops::select
