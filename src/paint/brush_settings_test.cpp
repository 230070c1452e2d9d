#include "paint/brush_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/panic.h"

namespace lf::paint {
namespace {

Dab dab_at(std::uint64_t index, float pressure = 1) {
    Dab d;
    d.index = index;
    d.pressure = pressure;
    return d;
}

TEST(DynamicValue, NoJitterAndNoControlIsOneWhateverTheMinimum) {
    for (float minimum : {0.0f, 0.5f, 1.0f, 7.0f}) {
        Dynamic d{.jitter = 0, .control = BrushControl::Off, .fade_steps = 25, .minimum = minimum};
        EXPECT_EQ(d.value(dab_at(3, 0.2f), 0.9f), 1.0f) << minimum;
    }
}

TEST(DynamicValue, FadeWithZeroStepsActsAsOneStep) {
    Dynamic d{.jitter = 0, .control = BrushControl::Fade, .fade_steps = 0, .minimum = 0.3f};
    EXPECT_FLOAT_EQ(d.value(dab_at(0), 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(d.value(dab_at(1), 0.5f), 0.3f);
    EXPECT_FLOAT_EQ(d.value(dab_at(1000), 0.5f), 0.3f);
}

TEST(DynamicValue, JitterAndControlCombineAboveTheMinimum) {
    struct Case {
        Dynamic d;
        float pressure;
        float r;
        float expected;
    };
    const Case cases[] = {
        // (1 - r j) ((1 - m) c + m)
        {{.jitter = 0, .control = BrushControl::PenPressure, .minimum = 0}, 0.25f, 0.9f, 0.25f},
        {{.jitter = 0, .control = BrushControl::PenPressure, .minimum = 0.5f}, 0.0f, 0.0f, 0.5f},
        {{.jitter = 0, .control = BrushControl::PenPressure, .minimum = 0.5f}, 0.5f, 0.0f, 0.75f},
        {{.jitter = 0.5f, .control = BrushControl::Off, .minimum = 0}, 1.0f, 0.5f, 0.75f},
        // jitter and minimum are clamped to 0..1
        {{.jitter = 4.0f, .control = BrushControl::Off, .minimum = -1}, 1.0f, 0.5f, 0.5f},
        // the result never drops below the minimum
        {{.jitter = 1.0f, .control = BrushControl::Off, .minimum = 0.4f}, 1.0f, 0.99f, 0.4f},
        // pressure is clamped
        {{.jitter = 0, .control = BrushControl::PenPressure, .minimum = 0}, 3.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.d.value(dab_at(0, c.pressure), c.r), c.expected) << c.expected;
}

TEST(DynamicValue, NotANumberYieldsTheMinimum) {
    Dynamic d{.jitter = 0, .control = BrushControl::PenPressure, .minimum = 0.2f};
    EXPECT_FLOAT_EQ(d.value(dab_at(0, std::numeric_limits<float>::quiet_NaN()), 0.0f), 0.2f);
}

TEST(ControlValue, PenControls) {
    Dab d;
    d.tilt_x = 30;
    d.tilt_y = 40;  // hypot 50
    d.wheel = 0.25f;
    EXPECT_FLOAT_EQ(control_value(BrushControl::PenTilt, 25, d), 1.0f - 50.0f / 90.0f);
    EXPECT_FLOAT_EQ(control_value(BrushControl::StylusWheel, 25, d), 0.25f);
    EXPECT_FLOAT_EQ(control_value(BrushControl::Direction, 25, d), 1.0f);
    for (auto [rotation, expected] : {std::pair{90.0f, 0.25f}, {-90.0f, 0.75f}, {720.0f, 0.0f}, {-360.0f, 0.0f}}) {
        d.rotation = rotation;
        const float v = control_value(BrushControl::Rotation, 25, d);
        EXPECT_NEAR(v, expected, 1e-6) << rotation;
    }
}

TEST(BrushNames, EveryValueRoundTripsAndUnknownNamesAreRejected) {
    for (int i = 0; i < 8; ++i) {
        const auto c = static_cast<BrushControl>(i);
        EXPECT_EQ(parse_brush_control(brush_control_name(c)), c);
    }
    for (int i = 0; i < 10; ++i) {
        const auto m = static_cast<BrushTextureMode>(i);
        EXPECT_EQ(parse_texture_mode(texture_mode_name(m)), m);
    }
    for (int i = 0; i < 4; ++i) {
        const auto p = static_cast<PaperTexture>(i);
        EXPECT_EQ(parse_paper_texture(paper_texture_name(p)), p);
    }
    EXPECT_EQ(brush_control_name(BrushControl::PenPressure), "penPressure");
    EXPECT_EQ(texture_mode_name(BrushTextureMode::LinearHeight), "linearHeight");
    EXPECT_EQ(parse_brush_control("PenPressure"), std::nullopt);
    EXPECT_EQ(parse_texture_mode(""), std::nullopt);
}

TEST(BrushSize, ClampedWithNotANumberAsTheSmallest) {
    EXPECT_EQ(clamp_brush_size(std::numeric_limits<float>::quiet_NaN()), 0.5f);
    EXPECT_EQ(clamp_brush_size(0), 0.5f);
    EXPECT_EQ(clamp_brush_size(1e9f), 5000.0f);
    EXPECT_EQ(clamp_brush_size(-std::numeric_limits<float>::infinity()), 0.5f);
    BrushSettings b;
    b.size = 0;
    b.dual_brush.size = 9000;
    const auto c = with_clamped_sizes(b);
    EXPECT_EQ(c.size, 0.5f);
    EXPECT_EQ(c.dual_brush.size, 5000.0f);
}

TEST(GrayTile, ValidityAndConversionFromFloat) {
    const float values[] = {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()};
    const GrayTile t = GrayTile::from_f32(3, 2, values);
    EXPECT_TRUE(t.is_valid());
    EXPECT_EQ(t.samples, (std::vector<std::uint16_t>{0, 0, 32768, 65535, 65535, 0}));

    EXPECT_FALSE((GrayTile{2, 2, {1, 2, 3}}.is_valid()));
    EXPECT_FALSE((GrayTile{0, 0, {}}.is_valid()));
    // A broken sampled tip falls back to the circular tip.
    EXPECT_EQ(sampled_tile(SampledTip{GrayTile{2, 2, {1, 2, 3}}}), nullptr);
    EXPECT_EQ(sampled_tile(RoundTip{}), nullptr);
    const TipShape good = SampledTip{t};
    EXPECT_EQ(sampled_tile(good), &std::get<SampledTip>(good).tile);
}

TEST(BrushSettings, WithoutImagesKeepsEverythingButTheImages) {
    BrushSettings b;
    b.size = 33;
    b.tip = SampledTip{GrayTile{1, 1, {7}}};
    b.dual_brush.tip = SampledTip{GrayTile{1, 1, {8}}};
    b.texture.pattern = ProceduralPattern{PaperTexture::Dots, 64, 9};
    BrushSettings expected = b;
    expected.tip = RoundTip{};
    expected.dual_brush.tip = RoundTip{};
    EXPECT_EQ(without_images(b), expected);
    b.texture.pattern = TilePattern{GrayTile{1, 1, {9}}};
    EXPECT_EQ(without_images(b).texture.pattern, Pattern{ProceduralPattern{}});
}

TEST(GrayTile, CountMismatchIsACallerError) {
    const float values[] = {0.5f, 0.5f, 0.5f};
    try {
        (void)GrayTile::from_f32(2, 2, values);
        FAIL() << "no panic";
    } catch (const lf::Panic& p) {
        EXPECT_NE(std::string(p.what()).find("GrayTile size mismatch"), std::string::npos) << p.what();
    }
}

}  // namespace
}  // namespace lf::paint
