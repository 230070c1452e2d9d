#include "compose/adjust_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lf::compose {
namespace {

using doc::CurvePoint;

void expect_identity(const Lut& t) {
    ASSERT_EQ(t.size(), kLutSize);
    for (std::size_t i = 0; i < kLutSize; ++i) ASSERT_NEAR(t[i], static_cast<float>(i) / 4095.0f, 1e-6f) << i;
}

TEST(LutLookup, InterpolatesAndClampsTheInput) {
    const std::vector<float> t{0.0f, 1.0f, 4.0f};
    EXPECT_FLOAT_EQ(lut_lookup(t, 0.75f), 2.5f);
    EXPECT_FLOAT_EQ(lut_lookup(t, -3.0f), 0.0f);
    EXPECT_FLOAT_EQ(lut_lookup(t, 7.0f), 4.0f);
    EXPECT_FLOAT_EQ(lut_lookup(std::vector<float>{0.25f}, 0.9f), 0.25f);
}

TEST(CurveLut, DegenerateCurvesGiveTheIdentity) {
    expect_identity(build_curve_lut({}));
    expect_identity(build_curve_lut(std::vector<CurvePoint>{{0.3f, 0.9f}}));
    expect_identity(build_curve_lut(std::vector<CurvePoint>{{0.3f, 0.9f}, {0.3000005f, 0.1f}, {0.3f, 0.5f}}));
}

TEST(CurveLut, TwoPointsAreALineWithFlatEnds) {
    const Lut t = build_curve_lut(std::vector<CurvePoint>{{0.75f, 0.8f}, {0.25f, 0.2f}});
    EXPECT_FLOAT_EQ(t.front(), 0.2f);
    EXPECT_FLOAT_EQ(t.back(), 0.8f);
    EXPECT_NEAR(lut_lookup(t, 0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(lut_lookup(t, 0.375f), 0.35f, 1e-5f);
}

TEST(CurveLut, NaturalSplineOrderAndDuplicates) {
    // Natural spline through (0,0), (0.5,1), (1,0): M1 = -12, so at 0.25 the
    // value is 0.5 + 0.375 * 12 * 0.25 / 6 = 0.6875.
    const std::vector<CurvePoint> pts{{0, 0}, {0.5f, 1}, {1, 0}};
    const Lut t = build_curve_lut(pts);
    EXPECT_NEAR(lut_lookup(t, 0.25f), 0.6875f, 1e-4f);
    EXPECT_NEAR(lut_lookup(t, 0.5f), 1.0f, 1e-6f);
    // Points on a line stay on it.
    const Lut line = build_curve_lut(std::vector<CurvePoint>{{0, 0.1f}, {0.4f, 0.3f}, {1, 0.6f}});
    EXPECT_NEAR(lut_lookup(line, 0.7f), 0.45f, 1e-5f);
    // Order does not matter.
    EXPECT_EQ(build_curve_lut(std::vector<CurvePoint>{{1, 0}, {0, 0}, {0.5f, 1}}), t);
    // Near-duplicates: the first of a run survives.
    const Lut a = build_curve_lut(std::vector<CurvePoint>{{0, 0}, {0.5f, 0.8f}, {0.5000005f, 0.2f}, {1, 1}});
    const Lut b = build_curve_lut(std::vector<CurvePoint>{{0, 0}, {0.5f, 0.8f}, {1, 1}});
    EXPECT_EQ(a, b);
    const Lut c = build_curve_lut(std::vector<CurvePoint>{{0, 0}, {0.5f, 0.3f}, {0.5f, 0.9f}, {1, 1}});
    const Lut d = build_curve_lut(std::vector<CurvePoint>{{0, 0}, {0.5f, 0.3f}, {1, 1}});
    EXPECT_EQ(c, d);
    // Overshoot is clamped.
    const Lut o = build_curve_lut(std::vector<CurvePoint>{{0, 0}, {0.45f, 1}, {0.55f, 0}, {1, 1}});
    float lo = 1, hi = 0;
    for (float v : o) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 1.0f);
}

TEST(Levels, GammaToeBelowK) {
    // g = 2: K = 2 * 4^-2 = 0.125.
    EXPECT_NEAR(levels_gamma(0.05f, 2.0f), 0.1795f, 1e-4f);
    EXPECT_NEAR(levels_gamma(1e-5f, 2.0f) / 1e-5f, 4.0f, 1e-3f);
    EXPECT_FLOAT_EQ(levels_gamma(0.5f, 2.0f), std::sqrt(0.5f));
    EXPECT_NEAR(levels_gamma(0.125f, 2.0f), std::sqrt(0.125f), 1e-6f);
    EXPECT_FLOAT_EQ(levels_gamma(0.25f, 0.5f), 0.0625f);
}

doc::Adjustment levels(doc::ChannelSpace space, doc::LevelsChannel master, doc::LevelsChannel red = {}) {
    doc::Levels l;
    l.space = space;
    l.master = master;
    l.per_channel[0] = red;
    return l;
}

bool on_grid(const Lut& t, float scale) {
    for (float v : t)
        if (std::fabs(v * scale - std::round(v * scale)) > 2e-3f) return false;
    return true;
}

TEST(Levels, DepthSelectsTheGridAndTheFloatPath) {
    const doc::LevelsChannel stretch{0.1f, 0.9f, 1.0f, 0.0f, 1.0f};
    const auto adj = levels(doc::ChannelSpace::Rgb, stretch);
    EXPECT_TRUE(on_grid(channel_luts(adj, color::SampleType::U8).red, 255.0f));
    EXPECT_TRUE(on_grid(channel_luts(adj, color::SampleType::U16).red, 32768.0f));
    EXPECT_FALSE(on_grid(channel_luts(adj, std::nullopt).red, 255.0f));

    // 32-bit documents: signed power, no toe, clamped after both stages.
    const doc::LevelsChannel g2{0, 1, 2, 0, 1};
    const ChannelLuts f = channel_luts(levels(doc::ChannelSpace::Rgb, g2), color::SampleType::F32);
    EXPECT_NEAR(lut_lookup(f.red, 0.05f), std::sqrt(0.05f), 1e-4f);
    expect_identity(f.black);
    const ChannelLuts q = channel_luts(levels(doc::ChannelSpace::Rgb, g2), std::nullopt);
    EXPECT_NEAR(lut_lookup(q.red, 0.05f), 0.1795f, 1e-3f);
}

TEST(Levels, SpaceDecidesMasterAndBlack) {
    const doc::LevelsChannel half{0, 0.5f, 1, 0, 1};
    const ChannelLuts lab = channel_luts(levels(doc::ChannelSpace::Lab, half), std::nullopt);
    expect_identity(lab.red);
    expect_identity(lab.black);
    const ChannelLuts rgb = channel_luts(levels(doc::ChannelSpace::Rgb, half), std::nullopt);
    EXPECT_NEAR(lut_lookup(rgb.red, 0.25f), 0.5f, 1e-6f);
    EXPECT_EQ(rgb.black, rgb.green);  // the master on the identity
    doc::Levels cmyk = std::get<doc::Levels>(levels(doc::ChannelSpace::Cmyk, {}));
    cmyk.black = half;
    EXPECT_NEAR(lut_lookup(channel_luts(cmyk, std::nullopt).black, 0.25f), 0.5f, 1e-6f);
}

TEST(Curves, ChannelCurveThenMaster) {
    doc::Curves c;
    c.master = {{0, 0}, {1, 0.5f}};
    c.per_channel[0] = {{0, 1}, {1, 0}};
    const ChannelLuts t = channel_luts(c, std::nullopt);
    EXPECT_NEAR(t.red.front(), 0.5f, 1e-6f);
    EXPECT_NEAR(t.red.back(), 0.0f, 1e-6f);
    EXPECT_NEAR(lut_lookup(t.green, 1.0f), 0.5f, 1e-6f);
    c.space = doc::ChannelSpace::Lab;
    EXPECT_NEAR(channel_luts(c, std::nullopt).green.back(), 1.0f, 1e-6f);  // master ignored
}

TEST(ColorBalance, NeutralBlackPointAndCentredMidtones) {
    for (bool preserve : {false, true})
        for (const Lut& t : color_balance_luts({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, preserve)) expect_identity(t);
    for (bool preserve : {false, true}) {
        const auto t = color_balance_luts({-100, 0, 0}, {0, 0, 0}, {0, 0, 0}, preserve);
        EXPECT_EQ(lut_lookup(t[0], 100.0f / 255.0f - 1e-3f), 0.0f);
        EXPECT_GT(lut_lookup(t[0], 100.0f / 255.0f + 1e-2f), 0.0f);
    }
    // Preserving luminosity centres the midtone exponents: +50 red gives red
    // 2^0.25 -> gamma 1.19, green and blue 2^-0.25 -> 0.84.
    const auto t = color_balance_luts({0, 0, 0}, {50, 0, 0}, {0, 0, 0}, true);
    EXPECT_NEAR(lut_lookup(t[0], 0.5f), std::pow(0.5f, 1.0f / 1.19f), 1e-4f);
    EXPECT_NEAR(lut_lookup(t[1], 0.5f), std::pow(0.5f, 1.0f / 0.84f), 1e-4f);
    // Out-of-range and non-finite inputs are clamped or neutral.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(color_balance_luts({nan, 0, 0}, {0, 0, 0}, {0, 0, 0}, false)[0],
              color_balance_luts({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, false)[0]);
    EXPECT_EQ(color_balance_luts({-400, 0, 0}, {0, 0, 0}, {0, 0, 0}, false)[0],
              color_balance_luts({-100, 0, 0}, {0, 0, 0}, {0, 0, 0}, false)[0]);
}

TEST(Brightness, CurveShapeAndInverse) {
    EXPECT_EQ(brightness_curve(0.37f, 0.0f), 0.37f);
    EXPECT_EQ(brightness_curve(0.37f, std::numeric_limits<float>::quiet_NaN()), 0.37f);
    // Brightness 100 is the base curve: slope 1.8778619 up to the knee 0.26626027.
    EXPECT_NEAR(brightness_curve(0.1f, 100.0f), 0.18778619f, 1e-6f);
    EXPECT_NEAR(brightness_curve(0.26626027f, 100.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(brightness_curve(1.0f, 100.0f), 1.0f, 1e-6f);
    for (float x : {0.05f, 0.3f, 0.6f, 0.95f}) {
        EXPECT_NEAR(brightness_curve(brightness_curve(x, 50.0f), -50.0f), x, 1e-6f) << x;
        EXPECT_NEAR(brightness_curve(brightness_curve(x, 140.0f), -140.0f), x, 1e-5f) << x;
        EXPECT_GT(brightness_curve(x, 150.0f), brightness_curve(x, 100.0f));
    }
    EXPECT_EQ(brightness_curve(0.0f, -80.0f), 0.0f);
    EXPECT_EQ(brightness_curve(1.0f, -80.0f), 1.0f);
    EXPECT_EQ(brightness_curve(0.5f, 900.0f), brightness_curve(0.5f, 150.0f));
}

TEST(BrightnessContrast, LegacyOrderAndContrastLimit) {
    // Brightness 25.5 (+0.1) before a contrast stretch, after a contrast squeeze.
    EXPECT_NEAR(lut_lookup(brightness_contrast_lut(25.5f, 50, true), 0.5f), 0.7f, 1e-5f);
    EXPECT_NEAR(lut_lookup(brightness_contrast_lut(25.5f, -50, true), 0.5f), 0.6f, 1e-5f);
    // Contrast 100 is limited to 99: factor 100, not a division by zero.
    const Lut hard = brightness_contrast_lut(0, 100, true);
    for (float v : hard) ASSERT_TRUE(std::isfinite(v));
    EXPECT_NEAR(lut_lookup(hard, 0.502f), 0.7f, 2e-3f);

    // The modern contrast curve is an S symmetric about the middle, slope 1 + d there.
    const Lut s = brightness_contrast_lut(0, 50, false);
    for (std::size_t i = 0; i < kLutSize; i += 97) EXPECT_NEAR(s[i] + s[kLutSize - 1 - i], 1.0f, 1e-5f);
    const float slope = (lut_lookup(s, 0.502f) - lut_lookup(s, 0.498f)) / 0.004f;
    EXPECT_NEAR(slope, 1.0f + 50 * 0.0076f, 3e-3f);
    expect_identity(brightness_contrast_lut(0, 0, false));
}

TEST(KnotCurve, PiecewiseLinearThroughTheKnots) {
    std::array<float, 31> v{};
    for (std::size_t i = 0; i < 31; ++i) v[i] = static_cast<float>(i);
    EXPECT_EQ(piecewise_linear_eval(v, 0.352f), 6.0f);
    EXPECT_NEAR(piecewise_linear_eval(v, 0.5f), 7.0f + (0.5f - 0.4013f) / 0.1799f, 1e-5f);
    EXPECT_EQ(piecewise_linear_eval(v, -1.0f), 0.0f);
    EXPECT_EQ(piecewise_linear_eval(v, 2.0f), 30.0f);
}

}  // namespace
}  // namespace lf::compose
