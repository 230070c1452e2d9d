#include "doc/duotone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lf::doc {
namespace {

const std::vector<GradientMapStop>& stops_of(const Adjustment& a) { return std::get<GradientMap>(a).stops; }

TEST(Duotone, NoInksGiveWhiteStopsAtThirtySeconds) {
    const Adjustment a = duotone_gradient_map(Duotone{});
    const auto& g = std::get<GradientMap>(a);
    ASSERT_EQ(g.stops.size(), 33u);
    for (std::size_t i = 0; i < 33; ++i) {
        EXPECT_EQ(g.stops[i].location, static_cast<float>(i) / 32.0f);
        EXPECT_EQ(g.stops[i].color, (Rgb{1, 1, 1}));
    }
    EXPECT_TRUE(g.ink_stops.empty());
    EXPECT_FALSE(g.dither);
    EXPECT_FALSE(g.reverse);
}

TEST(Duotone, InkCurvesAndMultiplication) {
    // Black ink with no curve: the ramp runs from black to white.
    const auto black = stops_of(duotone_gradient_map(Duotone{{DuotoneInk{"Black", {0, 0, 0}, {}}}, {}}));
    for (std::size_t i = 0; i < 33; ++i) EXPECT_FLOAT_EQ(black[i].color[0], black[i].location);

    // One curve point lays down its output everywhere.
    const auto flat = stops_of(duotone_gradient_map(Duotone{{DuotoneInk{"Ink", {0, 0, 0}, {{0.3f, 0.8f}}}}, {}}));
    for (const auto& s : flat) EXPECT_FLOAT_EQ(s.color[1], 0.2f);

    // Two inks multiply: full red and full blue make black.
    const Duotone two{{DuotoneInk{"R", {1, 0, 0}, {}}, DuotoneInk{"B", {0, 0, 1}, {}}}, {}};
    EXPECT_EQ(stops_of(duotone_gradient_map(two))[0].color, (Rgb{0, 0, 0}));
    EXPECT_EQ(stops_of(duotone_gradient_map(two))[32].color, (Rgb{1, 1, 1}));
}

TEST(Duotone, CurveInterpolation) {
    const std::vector<CurvePoint> c{{0.2f, 0.1f}, {0.6f, 0.5f}, {1.0f, 0.7f}};
    EXPECT_FLOAT_EQ(duotone_ink_density(c, 0.1f), 0.1f);   // at or below the first input
    EXPECT_FLOAT_EQ(duotone_ink_density(c, 0.4f), 0.3f);
    EXPECT_FLOAT_EQ(duotone_ink_density(c, 0.8f), 0.6f);
    EXPECT_FLOAT_EQ(duotone_ink_density({{0, 0}, {0.5f, 0.4f}}, 0.9f), 0.4f);  // above every input
    // Neighbouring inputs closer than 0.000001 divide by 0.000001 instead.
    const float x1 = 0.5f, x2 = std::nextafter(std::nextafter(0.5f, 1.0f), 1.0f);
    const std::vector<CurvePoint> close{{0.0f, 0.0f}, {x1, 0.2f}, {x2, 0.9f}};
    EXPECT_FLOAT_EQ(duotone_ink_density(close, x2), 0.2f + (x2 - x1) * 0.7f / 0.000001f);
}

}  // namespace
}  // namespace lf::doc
