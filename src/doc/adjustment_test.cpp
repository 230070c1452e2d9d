#include "doc/adjustment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/describe.h"

namespace lf::doc {
namespace {

using Bounds = std::array<float, 4>;

TEST(HueRange, NormalizedUnwrapsAndCentres) {
    struct Case {
        Bounds in, out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{-45, -15, 15, 45}, {-45, -15, 15, 45}},
        {{315, 345, 15, 45}, {-45, -15, 15, 45}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        // Each bound moves forward to its next position, capped at b0 + 359.
        {{10, 5, 0, 0}, {-350, 5, 9, 9}},
        // The drag order does not matter, only the positions on the circle.
        {{75 + 720, 105 - 360, 135, 165 + 360}, {75, 105, 135, 165}},
        {{nan, 0, 0, 0}, {-45, -15, 15, 45}},
        {{0, 0, inf, 0}, {-45, -15, 15, 45}},
        {{0, -inf, 0, 0}, {-45, -15, 15, 45}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HueRange::normalized(c.in), c.out) << c.in[0] << " " << c.in[1] << " " << c.in[2] << " " << c.in[3];
    }
    // The defaults are already in canonical form.
    for (const auto& r : default_hue_ranges()) EXPECT_EQ(HueRange::normalized(r.bounds), r.bounds);
    EXPECT_EQ(default_hue_ranges()[5].bounds, (Bounds{255, 285, 315, 345}));
}

TEST(HueRange, NormalizedIsOrderedWithinATurnAndCentred) {
    // A sweep over awkward inputs: the result is non-decreasing, spans at most
    // 359 degrees and its middle lies in [-30, 330).
    for (float a = -720; a <= 720; a += 97.5f)
        for (float b = -400; b <= 400; b += 131)
            for (float c = -50; c <= 700; c += 173) {
                const Bounds r = HueRange::normalized({a, b, c, a - 17});
                EXPECT_LE(r[0], r[1]);
                EXPECT_LE(r[1], r[2]);
                EXPECT_LE(r[2], r[3]);
                EXPECT_LE(r[3] - r[0], 359.0f);
                const float mid = (r[1] + r[2]) / 2;
                EXPECT_GE(mid, -30.0f);
                EXPECT_LT(mid, 330.0f);
            }
}

TEST(Adjustment, NewKindsHaveTheirDefaults) {
    auto curves = std::get<Curves>(*new_adjustment(2));
    for (const auto& c : {curves.master, curves.per_channel[0], curves.per_channel[1], curves.per_channel[2], curves.black})
        EXPECT_EQ(c, (std::vector<CurvePoint>{{0, 0}, {1, 1}}));
    const auto levels = std::get<Levels>(*new_adjustment(1, color::ColorMode::Cmyk));
    const LevelsChannel id{0, 1, 1, 0, 1};
    for (const auto& ch : {levels.master, levels.per_channel[0], levels.per_channel[1], levels.per_channel[2], levels.black})
        EXPECT_EQ(ch, id);
    EXPECT_EQ(levels.space, ChannelSpace::Cmyk);
    EXPECT_EQ(std::get<Curves>(*new_adjustment(2, color::ColorMode::Lab)).space, ChannelSpace::Lab);
    EXPECT_EQ(std::get<Levels>(*new_adjustment(1, color::ColorMode::Grayscale)).space, ChannelSpace::Rgb);

    EXPECT_EQ(std::get<BlackWhite>(*new_adjustment(7)).weights, (std::array<float, 6>{40, 60, 40, 60, 20, 80}));
    EXPECT_EQ(std::get<Threshold>(*new_adjustment(13)).level, 128.0f / 255.0f);
    EXPECT_FALSE(new_adjustment(17));
    for (std::size_t k = 0; k < kAdjustmentKindCount; ++k) {
        EXPECT_EQ(new_adjustment(k)->index(), k);
        EXPECT_EQ(adjustment_kind_from_name(adjustment_kind_name(k)), k);
    }
    EXPECT_FALSE(adjustment_kind_from_name("invert"));
}

TEST(Adjustment, DependentListsFollowTheirSources) {
    GradientMap g;
    g.ink_stops = {{0, {1, 0, 0, 0}}};
    g.set_stops(g.stops);  // equal stops keep the inks
    EXPECT_EQ(g.ink_stops.size(), 1u);
    auto changed = g.stops;
    changed[1].location = 0.9f;
    g.set_stops(changed);
    EXPECT_TRUE(g.ink_stops.empty());

    ChannelMixer m;
    m.cmyk = CmykMixerMatrix{};
    m.set_rgb(m.matrix, false);
    EXPECT_TRUE(m.cmyk);
    m.set_rgb(m.matrix, true);
    EXPECT_FALSE(m.cmyk);
    m.cmyk = CmykMixerMatrix{};
    auto nan_matrix = m.matrix;
    nan_matrix[2][3] = std::numeric_limits<float>::quiet_NaN();
    m.set_rgb(nan_matrix, true);
    EXPECT_FALSE(m.cmyk);  // NaN never compares equal

    Levels l;
    l.per_channel[0].gamma = 2;
    l.switch_space(ChannelSpace::Rgb);
    EXPECT_EQ(l.per_channel[0].gamma, 2.0f);
    l.switch_space(ChannelSpace::Lab);
    EXPECT_EQ(l.per_channel[0], LevelsChannel{});
    EXPECT_EQ(l.space, ChannelSpace::Lab);
}

TEST(Adjustment, ColorLookupNeedsAFullTable) {
    ColorLookup c;
    EXPECT_FALSE(c.is_usable());
    c.size = 2;
    c.lut = SharedFloats(std::vector<float>(23, 0.5f));
    EXPECT_FALSE(c.is_usable());
    c.lut = SharedFloats(std::vector<float>(24, 0.5f));
    EXPECT_TRUE(c.is_usable());
    c.size = 1;
    EXPECT_FALSE(c.is_usable());
    c.size = 0xFFFFFFFFu;
    EXPECT_FALSE(c.is_usable());

    // Copies share the samples.
    const ColorLookup d = c;
    ASSERT_TRUE(d.lut.has_value());
    EXPECT_TRUE(d.lut->shares_with(*c.lut));
}

TEST(Adjustment, DescriptionNamesTheKindAndSeesEveryField) {
    EXPECT_EQ(core::describe(Adjustment{Invert{}}), "Invert");
    EXPECT_NE(core::describe(Adjustment{Vibrance{}}), core::describe(Adjustment{Exposure{0, 0, 0}}));

    const auto base = core::describe(Adjustment{HueSaturation{}});
    HueSaturation h;
    h.ranges[4].bounds[2] = 256;
    EXPECT_NE(core::describe(Adjustment{h}), base);

    ColorLookup a;
    a.lut = SharedFloats({0.0f, 0.5f});
    ColorLookup b;
    b.lut = SharedFloats({0.0f, 0.25f});
    EXPECT_NE(core::describe(a), core::describe(b));
    EXPECT_EQ(core::describe(a), core::describe(ColorLookup{a}));
    Unsupported u{"mixr", SharedBytes({1, 2, 3})};
    Unsupported v{"mixr", SharedBytes({1, 2, 4})};
    EXPECT_NE(u, v);
    EXPECT_NE(core::describe(u), core::describe(v));
}

}  // namespace
}  // namespace lf::doc
