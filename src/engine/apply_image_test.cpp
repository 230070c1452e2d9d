// Apply Image and Calculations blending.

#include <gtest/gtest.h>

#include "engine/apply_image.h"

namespace lf::engine {
namespace {

CalcBlending parse(Json p) { return parse_calc_blending("image.applyImage", p).value(); }

TEST(CalcBlending, ParsesNamesScaleAndOffset) {
    EXPECT_EQ(parse(Json::object()).mode, color::BlendMode::Multiply);
    EXPECT_EQ(parse(Json{{"blending", "Subtract"}}).kind, CalcKind::Subtract);
    EXPECT_EQ(parse(Json{{"blending", "Overlay"}}).mode, color::BlendMode::Overlay);
    EXPECT_EQ(parse_calc_blending("image.applyImage", Json{{"blending", "hue"}}).error().message(),
              "invalid parameters for `image.applyImage`: unsupported blending `hue`");
    EXPECT_FALSE(parse_calc_blending("c", Json{{"blending", "Dissolve"}}));
    EXPECT_EQ(parse(Json{{"scale", 5}}).scale, 2.0f);
    EXPECT_EQ(parse(Json{{"scale", 0.5}}).scale, 1.0f);
    EXPECT_EQ(parse(Json{{"offset", -300}}).offset, -1.0f);
    EXPECT_FLOAT_EQ(parse(Json{{"offset", 51}}).offset, 0.2f);
}

TEST(CalcBlending, SampleFormulas) {
    using color::BlendMode;
    struct Case {
        CalcBlending b;
        float a, x, expected;
    };
    const auto mode = [](BlendMode m) { return CalcBlending{CalcKind::Blend, m, 1, 0}; };
    const Case cases[] = {
        {{CalcKind::Add, BlendMode::Normal, 2, 0}, 0.6f, 0.8f, 0.7f},
        {{CalcKind::Subtract, BlendMode::Normal, 1, 0}, 0.2f, 0.6f, 0.0f},
        {mode(BlendMode::HardMix), 0.5f, 0.5f, 1.0f},
        {mode(BlendMode::Divide), 0.0f, 0.0f, 0.0f},
        {mode(BlendMode::Divide), 0.1f, 0.0f, 1.0f},
        {mode(BlendMode::Multiply), 0.5f, 0.5f, 0.25f},
        {mode(BlendMode::Screen), 0.5f, 0.5f, 0.75f},
        {mode(BlendMode::Difference), 0.2f, 0.7f, 0.5f},
        {mode(BlendMode::ColorBurn), 1.0f, 0.0f, 1.0f},
        {mode(BlendMode::ColorDodge), 0.0f, 1.0f, 0.0f},
        {mode(BlendMode::Darken), 0.3f, std::nanf(""), 0.3f},
        {mode(BlendMode::PinLight), 0.3f, std::nanf(""), 0.3f},
        {mode(BlendMode::Normal), 0.3f, 0.9f, 0.9f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(calc_blend_sample(c.b, c.a, c.x), c.expected, 1e-6)
            << static_cast<int>(c.b.kind) << " " << static_cast<int>(c.b.mode);
    }
}

}  // namespace
}  // namespace lf::engine
