#include "paint/stamp_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace lf::paint {
namespace {

Dab dab_at(double x, double y, std::uint64_t index = 0, float pressure = 1) {
    Dab d;
    d.x = x;
    d.y = y;
    d.index = index;
    d.pressure = pressure;
    return d;
}

std::vector<DabStamp> stamps(StampGenerator& g, const Dab& d) {
    std::vector<DabStamp> out;
    g.stamps_for_dab(d, out);
    return out;
}

TEST(StampRandom, SplitMix64AndTheDrawRange) {
    // Reference outputs of SplitMix64 seeded with 0: the step applied to 0, then
    // to the golden-ratio increment.
    EXPECT_EQ(splitmix64(0), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(splitmix64(0x9E3779B97F4A7C15ull), 0x6E789E6AA1B965F4ull);
    float lo = 1, hi = 0;
    for (std::uint64_t i = 0; i < 2000; ++i) {
        const float r = stamp_random(42, i, 0x8CB92BA72F3D8DD7ull);
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        EXPECT_EQ(r * 16777216.0f, std::floor(r * 16777216.0f));  // 24 bits
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_NE(stamp_random(42, 1, 1), stamp_random(43, 1, 1));
    EXPECT_NE(stamp_random(42, 1, 1), stamp_random(42, 1, 2));
}

TEST(StampGenerator, DabSizeFollowsPressureOrTheSizeControl) {
    BrushSettings b;
    b.size = 40;
    EXPECT_FLOAT_EQ(StampGenerator(b).dab_size(dab_at(0, 0, 0, 0.5f)), 20.0f);
    b.pressure_size = false;
    EXPECT_FLOAT_EQ(StampGenerator(b).dab_size(dab_at(0, 0, 0, 0.5f)), 40.0f);
    b.shape_dynamics.enabled = true;
    b.shape_dynamics.size.control = BrushControl::PenPressure;
    b.shape_dynamics.size.minimum = 0.2f;
    EXPECT_FLOAT_EQ(StampGenerator(b).dab_size(dab_at(0, 0, 0, 0.5f)), 40.0f * (0.2f + 0.8f * 0.5f));
    b.size = 1e7f;
    b.shape_dynamics.enabled = false;
    EXPECT_FLOAT_EQ(StampGenerator(b).dab_size(dab_at(0, 0)), 5000.0f);
}

TEST(StampGenerator, StampsPerDab) {
    struct Case {
        bool enabled;
        std::uint32_t count;
        float count_jitter;
        std::uint32_t expected_max;
    };
    for (const Case c : {Case{false, 5, 0, 1}, Case{true, 0, 0, 1}, Case{true, 3, 0, 3}, Case{true, 40, 0, 16},
                         Case{true, 8, 1, 8}}) {
        BrushSettings b;
        b.scattering.enabled = c.enabled;
        b.scattering.count = c.count;
        b.scattering.count_jitter.jitter = c.count_jitter;
        StampGenerator g(b);
        std::uint32_t lo = 99, hi = 0;
        std::uint64_t made = 0;
        for (std::uint64_t i = 0; i < 200; ++i) {
            const auto n = static_cast<std::uint32_t>(stamps(g, dab_at(5, 5, i)).size());
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            made += n;
        }
        EXPECT_EQ(hi, c.expected_max) << c.count;
        EXPECT_EQ(g.stamp_counter(), made);
        if (c.count_jitter > 0) {
            EXPECT_EQ(lo, 1u);  // a draw that rounds the count to 0 still makes a stamp
        } else {
            EXPECT_EQ(lo, c.expected_max);
        }
    }
}

TEST(StampGenerator, ScatterMovesAcrossTheStrokeOrOnBothAxes) {
    BrushSettings b;
    b.size = 20;
    b.scattering.enabled = true;
    b.scattering.count = 4;
    StampGenerator still(b);
    for (const auto& s : stamps(still, dab_at(7, 9))) EXPECT_EQ((std::pair{s.x, s.y}), (std::pair{7.0, 9.0}));

    b.scattering.scatter.jitter = 2;  // two radii
    StampGenerator across(b);
    Dab d = dab_at(100, 100);
    d.direction = 0;  // moving right: scatter is vertical only
    double reach = 0;
    for (int i = 0; i < 50; ++i) {
        for (const auto& s : stamps(across, d)) {
            EXPECT_NEAR(s.x, 100.0, 1e-9);
            EXPECT_LE(std::abs(s.y - 100.0), 20.0);
            reach = std::max(reach, std::abs(s.y - 100.0));
        }
    }
    EXPECT_GT(reach, 15.0);

    b.scattering.both_axes = true;
    StampGenerator both(b);
    bool moved_x = false, moved_y = false;
    for (const auto& s : stamps(both, d)) {
        moved_x |= s.x != 100.0;
        moved_y |= s.y != 100.0;
    }
    EXPECT_TRUE(moved_x && moved_y);
}

TEST(StampGenerator, SizeJitterKeepsTheMinimumAndTheHalfPixelFloor) {
    BrushSettings b;
    b.size = 40;
    b.shape_dynamics.enabled = true;
    b.shape_dynamics.size.jitter = 1;
    b.shape_dynamics.size.minimum = 0.25f;
    StampGenerator g(b);
    float lo = 99;
    for (std::uint64_t i = 0; i < 300; ++i)
        for (const auto& s : stamps(g, dab_at(0, 0, i))) lo = std::min(lo, s.radius);
    EXPECT_GE(lo, 5.0f);
    EXPECT_LT(lo, 6.0f);

    b.size = 0.5f;
    StampGenerator tiny(b);
    for (std::uint64_t i = 0; i < 20; ++i)
        for (const auto& s : stamps(tiny, dab_at(0, 0, i))) EXPECT_EQ(s.radius, 0.5f);
}

TEST(StampGenerator, AngleRoundnessFlipAndProjection) {
    BrushSettings b;
    b.angle = 30;
    b.roundness = 0.001f;
    StampGenerator plain(b);
    auto s = stamps(plain, dab_at(0, 0)).front();
    EXPECT_FLOAT_EQ(s.angle, 30.0f * std::numbers::pi_v<float> / 180.0f);
    EXPECT_FLOAT_EQ(s.roundness, 0.01f);
    EXPECT_EQ(s.projection_squash, 1.0f);

    b.roundness = 1;
    b.shape_dynamics.enabled = true;
    b.shape_dynamics.angle.control = BrushControl::Direction;
    b.shape_dynamics.brush_projection = true;
    Dab d = dab_at(0, 0);
    d.direction = std::numbers::pi_v<float> / 2;
    d.tilt_x = 60;
    d.rotation = 15;
    StampGenerator dyn(b);
    s = stamps(dyn, d).front();
    EXPECT_NEAR(s.angle, (30.0f + 90.0f + 15.0f) * std::numbers::pi_v<float> / 180.0f, 1e-5);
    EXPECT_NEAR(s.projection_squash, 0.5f, 1e-6);  // cos 60
    EXPECT_NEAR(s.projection_direction, 0.0f, 1e-6);

    // Tilt narrows the tip when the size follows the tilt.
    b.shape_dynamics.size.control = BrushControl::PenTilt;
    b.shape_dynamics.tilt_scale = 1;
    StampGenerator tilted(b);
    EXPECT_NEAR(stamps(tilted, d).front().roundness, 1.0f - 0.5f * 60.0f / 90.0f, 1e-6);

    b.shape_dynamics.flip_x_jitter = true;
    StampGenerator flips(b);
    int flipped = 0;
    for (std::uint64_t i = 0; i < 100; ++i) flipped += stamps(flips, d).front().flip_x;
    EXPECT_GT(flipped, 25);
    EXPECT_LT(flipped, 75);
}

TEST(StampGenerator, PressureOpacityAppliesOnce) {
    BrushSettings b;
    b.pressure_opacity = true;
    b.flow = 0.8f;
    StampGenerator g(b);
    EXPECT_FLOAT_EQ(stamps(g, dab_at(0, 0, 0, 0.5f)).front().opacity, 0.5f);
    b.transfer.enabled = true;
    b.transfer.opacity.control = BrushControl::PenPressure;
    StampGenerator t(b);
    const auto s = stamps(t, dab_at(0, 0, 0, 0.5f)).front();
    EXPECT_FLOAT_EQ(s.opacity, 0.5f);
    EXPECT_FLOAT_EQ(s.flow, 0.8f);
    EXPECT_EQ(s.wetness, 1.0f);
}

TEST(ColorDynamics, ForegroundToBackgroundByPressure) {
    BrushSettings b;
    b.color = {1, 0, 0, 1};
    b.background = {0, 0, 1, 0.5f};
    b.color_dynamics.enabled = true;
    b.color_dynamics.fg_bg.control = BrushControl::PenPressure;
    StampGenerator g(b);
    const auto full = stamps(g, dab_at(0, 0, 0, 1)).front().color;
    const auto none = stamps(g, dab_at(0, 0, 1, 0)).front().color;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(full[i], b.color[i], 1e-6) << i;
        EXPECT_NEAR(none[i], b.background[i], 1e-6) << i;
    }
    // Half way: the straight RGB mix (0.5, 0, 0.5) keeps its hue and value.
    const auto mid = stamps(g, dab_at(0, 0, 2, 0.5f)).front().color;
    EXPECT_NEAR(mid[0], 0.5f, 1e-6);
    EXPECT_NEAR(mid[2], 0.5f, 1e-6);
    EXPECT_NEAR(mid[3], 0.75f, 1e-6);
}

TEST(ColorDynamics, JitterAndPurity) {
    BrushSettings b;
    b.color = {0.8f, 0.4f, 0.2f, 1};
    b.color_dynamics.enabled = true;
    b.color_dynamics.purity = -1;  // fully desaturated
    StampGenerator grey(b);
    const auto c = stamps(grey, dab_at(0, 0)).front().color;
    EXPECT_NEAR(c[0], 0.8f, 1e-6);
    EXPECT_NEAR(c[1], 0.8f, 1e-6);
    EXPECT_NEAR(c[2], 0.8f, 1e-6);

    b.color_dynamics.purity = 0;
    b.color_dynamics.hue_jitter = 1;
    StampGenerator hues(b);
    std::array<float, 4> first{};
    bool varied = false;
    for (std::uint64_t i = 0; i < 20; ++i) {
        const auto s = stamps(hues, dab_at(0, 0, i)).front().color;
        // Hue moves; value and saturation stay.
        EXPECT_NEAR(std::max({s[0], s[1], s[2]}), 0.8f, 1e-5);
        EXPECT_NEAR(std::min({s[0], s[1], s[2]}), 0.2f, 1e-5);
        if (i == 0) first = s;
        varied |= std::abs(s[0] - first[0]) > 0.05f || std::abs(s[1] - first[1]) > 0.05f;
    }
    EXPECT_TRUE(varied);
}

TEST(ColorDynamics, OneColourPerStrokeWithoutPerTip) {
    BrushSettings b;
    b.color = {0.2f, 0.6f, 0.9f, 1};
    b.seed = 1234;
    b.color_dynamics.enabled = true;
    b.color_dynamics.per_tip = false;
    b.color_dynamics.hue_jitter = 1;
    b.color_dynamics.brightness_jitter = 0.5f;
    b.scattering.enabled = true;
    b.scattering.count = 3;
    StampGenerator g(b);
    std::vector<DabStamp> all;
    for (std::uint64_t i = 0; i < 10; ++i) g.stamps_for_dab(dab_at(i, 0, i), all);
    for (const auto& s : all) EXPECT_EQ(s.color, all.front().color);
    EXPECT_NE(all.front().color, b.color);

    StampGenerator again(b);
    EXPECT_EQ(stamps(again, dab_at(0, 0)).front().color, all.front().color);
    b.seed = 1235;
    StampGenerator other(b);
    EXPECT_NE(stamps(other, dab_at(0, 0)).front().color, all.front().color);
}

TEST(StampGenerator, SameSeedAndDabsGiveTheSameStamps) {
    BrushSettings b;
    b.seed = 77;
    b.shape_dynamics.enabled = true;
    b.shape_dynamics.size.jitter = 0.5f;
    b.shape_dynamics.angle.jitter = 1;
    b.scattering.enabled = true;
    b.scattering.scatter.jitter = 1;
    b.scattering.count = 4;
    b.scattering.count_jitter.jitter = 0.5f;
    b.transfer.enabled = true;
    b.transfer.flow.jitter = 1;
    b.texture.enabled = true;
    b.texture.each_tip = true;
    b.texture.depth_jitter.jitter = 1;
    StampGenerator a(b), c(b);
    std::vector<DabStamp> sa, sc;
    for (std::uint64_t i = 0; i < 30; ++i) {
        a.stamps_for_dab(dab_at(i * 3.0, 1, i), sa);
        c.stamps_for_dab(dab_at(i * 3.0, 1, i), sc);
    }
    EXPECT_EQ(sa, sc);
    for (std::size_t i = 0; i < sa.size(); ++i) EXPECT_EQ(sa[i].index, i);
    // The tip image plays no part in the dynamics.
    b.tip = SampledTip{GrayTile{2, 1, {0, 65535}}};
    StampGenerator sampled(b);
    std::vector<DabStamp> ss;
    for (std::uint64_t i = 0; i < 30; ++i) sampled.stamps_for_dab(dab_at(i * 3.0, 1, i), ss);
    EXPECT_EQ(sa, ss);
    b.seed = 78;
    StampGenerator d(b);
    std::vector<DabStamp> sd;
    for (std::uint64_t i = 0; i < 30; ++i) d.stamps_for_dab(dab_at(i * 3.0, 1, i), sd);
    EXPECT_NE(sa, sd);
}

TEST(DualStamps, PlainStampsOfTheDualTip) {
    BrushSettings b;
    b.color = {1, 0, 0, 1};
    b.shape_dynamics.enabled = true;
    b.shape_dynamics.size.jitter = 1;
    b.dual_brush.enabled = true;
    b.dual_brush.size = 12;
    b.dual_brush.count = 0;
    b.dual_brush.angle = 90;
    b.dual_brush.roundness = 0;
    StampGenerator g(b);
    std::vector<DabStamp> out;
    g.dual_stamps_for_dab(dab_at(3, 4), out);
    ASSERT_EQ(out.size(), 1u);
    const auto& s = out.front();
    EXPECT_EQ((std::pair{s.x, s.y}), (std::pair{3.0, 4.0}));
    EXPECT_EQ(s.radius, 6.0f);
    EXPECT_FLOAT_EQ(s.angle, std::numbers::pi_v<float> / 2);
    EXPECT_EQ(s.roundness, 0.01f);
    EXPECT_EQ(s.color, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(s.flow, 1.0f);

    b.dual_brush.count = 20;
    b.dual_brush.scatter = 1;
    b.dual_brush.both_axes = true;
    b.dual_brush.flip = true;
    StampGenerator h(b);
    out.clear();
    h.dual_stamps_for_dab(dab_at(50, 50), out);
    ASSERT_EQ(out.size(), 16u);
    int flipped = 0;
    for (const auto& d : out) {
        EXPECT_LE(std::abs(d.x - 50), 6.0);
        EXPECT_LE(std::abs(d.y - 50), 6.0);
        flipped += d.flip_x;
    }
    EXPECT_GT(flipped, 0);
    EXPECT_LT(flipped, 16);
}

}  // namespace
}  // namespace lf::paint
