#include "doc/fill.h"

#include <gtest/gtest.h>

#include "core/describe.h"

namespace lf::doc {
namespace {

TEST(Fill, VariantsCompareFieldByField) {
    GradientFill a;
    a.stops.clear();
    GradientFill b = a;
    EXPECT_EQ(Fill{a}, Fill{b});
    b.midpoints = {0.5f};
    EXPECT_NE(Fill{a}, Fill{b});

    // A pattern and a gradient sharing scale and angle never compare equal.
    PatternFill pf;
    pf.angle = 90;
    GradientFill gf;
    gf.angle = 90;
    const Fill pattern = pf;
    const Fill gradient = gf;
    EXPECT_NE(pattern, gradient);
    EXPECT_NE(core::describe(pattern), core::describe(gradient));

    // A stop compares its whole colour, alpha included.
    GradientFill c;
    c.stops[1].color.alpha = 0.5f;
    EXPECT_NE(Fill{c}, Fill{GradientFill{}});
}

TEST(Fill, EffectGradientDefaultsAndConversion) {
    const Gradient g;
    ASSERT_EQ(g.stops.size(), 2u);
    EXPECT_EQ(g.stops[0], (ColorStop{0, color::Color::rgb(0, 0, 0)}));
    EXPECT_EQ(g.stops[1], (ColorStop{1, color::Color::rgb(1, 1, 1)}));
    EXPECT_TRUE(g.opacity_stops.empty());
    EXPECT_EQ(g.angle, 90.0f);
    EXPECT_TRUE(g.align);

    Gradient h = g;
    h.style = GradientStyle::Diamond;
    h.offset = {0.25f, -0.5f};
    h.opacity_stops = {{0.5f, 0.25f}};
    const GradientFill f = to_gradient_fill(h);
    EXPECT_TRUE(f.midpoints.empty());
    EXPECT_FALSE(f.dither);
    EXPECT_EQ(to_effect_gradient(f), h);
}

TEST(Fill, DescriptionSeesEveryGradientField) {
    const std::string base = core::describe(Fill{GradientFill{}});
    for (auto change : std::initializer_list<void (*)(GradientFill&)>{
             [](GradientFill& g) { g.stops[0].position = 0.1f; },
             [](GradientFill& g) { g.stops[0].color.c[3] = 0.1f; },
             [](GradientFill& g) { g.angle = 0; },
             [](GradientFill& g) { g.scale = 2; },
             [](GradientFill& g) { g.style = GradientStyle::Radial; },
             [](GradientFill& g) { g.reverse = true; },
             [](GradientFill& g) { g.opacity_stops.push_back({}); },
             [](GradientFill& g) { g.midpoints.push_back(0.5f); },
             [](GradientFill& g) { g.offset[1] = 0.5f; },
             [](GradientFill& g) { g.dither = true; },
             [](GradientFill& g) { g.align = false; },
         }) {
        GradientFill g;
        change(g);
        EXPECT_NE(core::describe(Fill{g}), base);
    }
}

}  // namespace
}  // namespace lf::doc
