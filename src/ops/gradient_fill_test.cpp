#include "ops/gradient_fill.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace lf::ops {
namespace {

using color::PixelFormat;
using geom::Rect;

const std::vector<doc::ColorStop> kBlackWhite{rgba_stop(0.0f, 0, 0, 0, 1), rgba_stop(1.0f, 1, 1, 1, 1)};

Gradient linear(std::array<float, 2> start, std::array<float, 2> end) {
    return Gradient{.style = GradientStyle::Linear, .start = start, .end = end, .stops = kBlackWhite};
}

TEST(GradientPosition, LinearRunsAlongTheLineFromPixelCentres) {
    Gradient g = linear({0, 0}, {100, 0});
    EXPECT_FLOAT_EQ(gradient_position(g, 0, 0), 0.005f);
    EXPECT_FLOAT_EQ(gradient_position(g, 99, 0), 0.995f);
    EXPECT_EQ(gradient_position(g, 150, 40), 1.0f);
    EXPECT_EQ(gradient_position(g, -20, 0), 0.0f);
    g.reverse = true;
    EXPECT_FLOAT_EQ(gradient_position(g, 0, 0), 0.995f);
}

TEST(GradientPosition, StylesMeasureTheirOwnDistances) {
    Gradient g = linear({50.5f, 50.5f}, {60.5f, 50.5f});
    struct Case {
        GradientStyle style;
        std::int32_t x, y;
        float t;
    };
    const Case cases[] = {
        {GradientStyle::Radial, 53, 54, 0.5f},      // distance 5 of 10
        {GradientStyle::Reflected, 45, 50, 0.5f},   // behind the start, mirrored
        {GradientStyle::Linear, 45, 50, 0.0f},
        {GradientStyle::Diamond, 53, 52, 0.5f},     // |across| 2 + |along| 3
        {GradientStyle::Angle, 60, 50, 0.0f},       // along the start-to-end direction
        {GradientStyle::Angle, 50, 60, 0.25f},      // positive across
        {GradientStyle::Angle, 50, 40, 0.75f},      // negative across lies above 0.5
        {GradientStyle::Angle, 40, 50, 0.5f},
    };
    for (const Case& c : cases) {
        g.style = c.style;
        EXPECT_FLOAT_EQ(gradient_position(g, c.x, c.y), c.t) << static_cast<int>(c.style) << " " << c.x << "," << c.y;
    }
    // Angles stay below 1 just under the start-to-end direction.
    g.style = GradientStyle::Angle;
    const float t = gradient_position(g, 500, 49);
    EXPECT_GT(t, 0.99f);
    EXPECT_LT(t, 1.0f);
}

TEST(GradientPosition, CoincidentEndsUseATinyLength) {
    Gradient g = linear({10.5f, 10.5f}, {10.5f, 10.5f});
    EXPECT_EQ(gradient_position(g, 3, 90), 0.0f);
    g.style = GradientStyle::Radial;
    EXPECT_EQ(gradient_position(g, 3, 90), 1.0f);
    EXPECT_EQ(gradient_position(g, 11, 10), 1.0f);
    EXPECT_EQ(gradient_position(g, 10, 10), 0.0f);  // the start point itself
}

TEST(GradientStops, InterpolateBetweenNeighbours) {
    const std::vector<doc::ColorStop> rb{rgba_stop(0.0f, 1, 0, 0, 1), rgba_stop(1.0f, 0, 0, 1, 1)};
    EXPECT_THAT(gradient_stop_color(rb, 0.5f), testing::ElementsAre(0.5f, 0.0f, 0.5f, 1.0f));
    const std::vector<doc::ColorStop> step{rgba_stop(0.0f, 0, 0, 0, 1), rgba_stop(0.5f, 1, 0, 0, 1), rgba_stop(0.5f, 0, 1, 0, 0.5f), rgba_stop(0.75f, 0, 0, 1, 0)};
    EXPECT_THAT(gradient_stop_color(step, 0.5f), testing::ElementsAre(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_THAT(gradient_stop_color(step, 0.625f), testing::ElementsAre(0.0f, 0.5f, 0.5f, 0.25f));
    EXPECT_THAT(gradient_stop_color(step, 0.9f), testing::ElementsAre(0.0f, 0.0f, 1.0f, 0.0f));
    const std::vector<doc::ColorStop> late{rgba_stop(0.3f, 0.2f, 0.2f, 0.2f, 1), rgba_stop(0.7f, 1, 1, 1, 1)};
    EXPECT_THAT(gradient_stop_color(late, 0.1f), testing::ElementsAre(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_THAT(gradient_stop_color(std::vector<doc::ColorStop>{rgba_stop(0.9f, 0.1f, 0.2f, 0.3f, 0.4f)}, 0.0f),
                testing::ElementsAre(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_THAT(gradient_stop_color({}, 0.5f), testing::ElementsAre(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(GradientStops, StopsOfOtherModesAreLaidAsTheirSrgb) {
    const std::vector<doc::ColorStop> grey_to_red{{0.0f, color::Color::gray(0.2f, 0.5f)}, rgba_stop(1.0f, 1, 0, 0, 1)};
    EXPECT_THAT(gradient_stop_color(grey_to_red, 0.0f), testing::ElementsAre(0.2f, 0.2f, 0.2f, 0.5f));
    EXPECT_THAT(gradient_stop_color(grey_to_red, 0.5f), testing::ElementsAre(0.6f, 0.1f, 0.1f, 0.75f));
}

TEST(GradientDither, SmallStableNoiseOnColourOnly) {
    Gradient g = linear({0, 0}, {1000, 0});
    g.stops = {rgba_stop(0.0f, 0.5f, 0.0f, 1.0f, 0.7f), rgba_stop(1.0f, 0.5f, 0.0f, 1.0f, 0.7f)};
    g.dither = true;
    float lo = 1, hi = -1;
    for (std::int32_t y = -50; y < 50; ++y) {
        for (std::int32_t x = -50; x < 50; ++x) {
            const float n = gradient_dither_noise(x, y);
            ASSERT_LE(std::fabs(n), 0.5f / 255.0f + 1e-9f);
            ASSERT_EQ(n, gradient_dither_noise(x, y));
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            const auto c = gradient_color_at(g, x, y);
            ASSERT_EQ(c[0], 0.5f + n);
            ASSERT_EQ(c[1], std::max(n, 0.0f));  // clamped to 0..1
            ASSERT_EQ(c[2], std::min(1.0f + n, 1.0f));
            ASSERT_EQ(c[3], 0.7f);
        }
    }
    EXPECT_LT(lo, -0.4f / 255.0f);
    EXPECT_GT(hi, 0.4f / 255.0f);
}

TEST(GradientFill, PaintsTheGradientColourThroughTheSelection) {
    const raster::Surface layer(color::kRgbaF32);
    raster::Surface selection(color::kGray8);
    selection.fill_rect({0, 0, 50, 2}, std::array{1.0f});
    GradientParams p{.layer = layer, .selection = &selection, .gradient = linear({0, 0}, {100, 0})};
    const Rect area{0, 0, 300, 2};
    const auto out = fill_gradient(area, p);
    ASSERT_EQ(out.size(), 1u);  // the second tile has no selected pixel
    EXPECT_EQ(out[0].rect, (Rect{0, 0, 256, 2}));
    const auto& v = out[0].values;
    for (std::int32_t x = 0; x < 256; ++x) {
        const std::size_t i = static_cast<std::size_t>(x) * 4;
        if (x < 50) {
            const auto c = gradient_color_at(p.gradient, x, 0);
            ASSERT_THAT(std::vector<float>(v.begin() + i, v.begin() + i + 4), testing::ElementsAreArray(c)) << x;
        } else {
            ASSERT_EQ(v[i + 3], 0.0f) << x;
        }
    }
}

}  // namespace
}  // namespace lf::ops
