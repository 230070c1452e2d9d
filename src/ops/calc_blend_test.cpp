// Apply Image and Calculations: the sample formulas.

#include <gtest/gtest.h>

#include <cmath>

#include "ops/calc_blend.h"

namespace lf::ops {
namespace {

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
}  // namespace lf::ops
