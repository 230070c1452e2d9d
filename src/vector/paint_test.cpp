#include "vector/paint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lf::vector {
namespace {

using doc::GradientStyle;
using Box = std::array<std::int32_t, 4>;

float pos(GradientStyle style, float angle, float x, float y, Box box = {10, 20, 110, 70}, float scale = 1,
          bool reverse = false, std::array<float, 2> offset = {0, 0}) {
    return gradient_position(style, angle, scale, reverse, offset, box, x, y);
}

TEST(GradientPosition, LinearRunsAcrossTheBox) {
    EXPECT_FLOAT_EQ(pos(GradientStyle::Linear, 0, 10.5f, 45), 0.0f);
    EXPECT_FLOAT_EQ(pos(GradientStyle::Linear, 0, 60.5f, 45), 0.5f);
    for (int x = 0; x < 100; ++x)
        EXPECT_NEAR(pos(GradientStyle::Linear, 0, 10.5f + x, 30), 0.01f * x, 1e-5f) << x;
    EXPECT_EQ(pos(GradientStyle::Linear, 0, -500, 30), 0.0f);
    EXPECT_EQ(pos(GradientStyle::Linear, 0, 500, 30), 1.0f);
    // At 90 degrees t grows upwards.
    EXPECT_LT(pos(GradientStyle::Linear, 90, 50, 69.5f), pos(GradientStyle::Linear, 90, 50, 40.5f));
    EXPECT_NEAR(pos(GradientStyle::Linear, 90, 50, 20.5f), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(pos(GradientStyle::Linear, 0, 10.5f, 45, {10, 20, 110, 70}, 1, true), 1.0f);
    // Scale 0 and below act as 0.001.
    EXPECT_EQ(pos(GradientStyle::Linear, 0, 60.55f, 45, {10, 20, 110, 70}, 0),
              pos(GradientStyle::Linear, 0, 60.55f, 45, {10, 20, 110, 70}, 0.001f));
    EXPECT_EQ(pos(GradientStyle::Linear, 0, 60.55f, 45, {10, 20, 110, 70}, -4),
              pos(GradientStyle::Linear, 0, 60.55f, 45, {10, 20, 110, 70}, 0.001f));
}

TEST(GradientPosition, RadialReflectedDiamondAndAngle) {
    const Box sq{0, 0, 100, 100};
    // Radial: 0 at the origin (the centre), 1 at the radius 50.
    EXPECT_EQ(pos(GradientStyle::Radial, 0, 50, 50, sq), 0.0f);
    EXPECT_FLOAT_EQ(pos(GradientStyle::Radial, 0, 50, 75, sq), 0.5f);
    EXPECT_FLOAT_EQ(pos(GradientStyle::Radial, 0, 100, 50, sq), 1.0f);
    // Offset (0.5, 0) puts the origin on the right edge.
    EXPECT_EQ(pos(GradientStyle::Radial, 0, 100, 50, sq, 1, false, {0.5f, 0}), 0.0f);
    // Reflected: 0 on the centre line, 1 half a span away, either side.
    const float centre = pos(GradientStyle::Reflected, 0, 50.5f, 10, sq);
    EXPECT_NEAR(centre, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(pos(GradientStyle::Reflected, 0, 25.5f, 10, sq), 0.5f);
    EXPECT_FLOAT_EQ(pos(GradientStyle::Reflected, 0, 75.5f, 10, sq), 0.5f);
    EXPECT_FLOAT_EQ(pos(GradientStyle::Reflected, 0, 100.5f, 10, sq), 1.0f);
    // Diamond: equal along |u| + |v|.
    EXPECT_FLOAT_EQ(pos(GradientStyle::Diamond, 0, 70, 50, sq), pos(GradientStyle::Diamond, 0, 60, 60, sq));
    EXPECT_FLOAT_EQ(pos(GradientStyle::Diamond, 0, 70, 50, sq), pos(GradientStyle::Diamond, 0, 50, 30, sq));
    // Angle: the seam lies along the gradient direction (+x at 0 degrees);
    // clockwise on screen (y downward) t starts just above 0.
    const float below = pos(GradientStyle::Angle, 0, 90, 50.5f, sq);
    const float above = pos(GradientStyle::Angle, 0, 90, 49.5f, sq);
    EXPECT_GT(below, 0.0f);
    EXPECT_LT(below, 0.01f);
    EXPECT_GT(above, 0.99f);
    EXPECT_NEAR(pos(GradientStyle::Angle, 0, 50, 90, sq), 0.25f, 1e-6f);
}

PaintStop stop(float p, float v) { return {p, {v, v, v, 1}}; }

TEST(GradientColour, StopsMidpointsAndOpacity) {
    const std::vector<PaintStop> bw{stop(0, 0), stop(1, 1)};
    const std::vector<float> quarter{0.25f};
    EXPECT_FLOAT_EQ(gradient_colour(bw, quarter, {}, 0.25f)[0], 0.5f);
    EXPECT_FLOAT_EQ(gradient_colour(bw, quarter, {}, 0.625f)[0], 0.75f);
    EXPECT_FLOAT_EQ(gradient_colour(bw, {}, {}, 0.3f)[0], 0.3f) << "missing midpoints count as 0.5";
    const std::vector<float> tiny{0.01f}, clamp{0.05f}, half{0.5000001f};
    EXPECT_EQ(gradient_colour(bw, tiny, {}, 0.4f), gradient_colour(bw, clamp, {}, 0.4f));
    EXPECT_FLOAT_EQ(gradient_colour(bw, half, {}, 0.3f)[0], 0.3f);

    const std::vector<PaintStop> inner{stop(0.2f, 0.1f), stop(0.8f, 0.9f)};
    EXPECT_EQ(gradient_colour(inner, {}, {}, 0.1f)[0], 0.1f);
    EXPECT_EQ(gradient_colour(inner, {}, {}, 0.95f)[0], 0.9f);
    const std::vector<PaintStop> step{stop(0, 0), stop(0.5f, 0.2f), stop(0.5f, 0.8f), stop(1, 1)};
    EXPECT_EQ(gradient_colour(step, {}, {}, 0.5f)[0], 0.2f);
    EXPECT_GT(gradient_colour(step, {}, {}, 0.5001f)[0], 0.79f);

    const std::vector<doc::OpacityStop> fade{{0, 1}, {1, 0}};
    EXPECT_FLOAT_EQ(gradient_colour(bw, {}, fade, 0.5f)[3], 0.5f);
    EXPECT_EQ(gradient_colour({}, {}, fade, 0.5f), (Rgba{0, 0, 0, 0}));
}

TEST(ResolvePaint, ConvertsSortsAndRoundsTheBox) {
    doc::GradientFill g;
    g.stops = {{0.9f, color::Color::rgb(1, 0, 0)}, {0.1f, color::Color::gray(0.5f, 0.5f)},
               {0.9f, color::Color::rgb(0, 0, 1)}};
    g.opacity_stops = {{1, 0.2f}, {0, 1}};
    const auto paint = resolve_paint(g, {10.2, -3.7, 20.0, NAN});
    const auto& r = std::get<GradientPaint>(paint);
    ASSERT_EQ(r.stops.size(), 3u);
    EXPECT_EQ(r.stops[0], (PaintStop{0.1f, {0.5f, 0.5f, 0.5f, 0.5f}}));
    EXPECT_EQ(r.stops[1].color, (Rgba{1, 0, 0, 1})) << "equal positions keep their order";
    EXPECT_EQ(r.stops[2].color, (Rgba{0, 0, 1, 1}));
    EXPECT_EQ(r.opacity_stops[0].position, 0.0f);
    EXPECT_EQ(r.box, (std::array<std::int32_t, 4>{10, -4, 20, 0}));
    EXPECT_EQ(std::get<GradientPaint>(resolve_paint(g, {-1e12, 0, 1e12, 1})).box,
              (std::array<std::int32_t, 4>{-1'000'000'000, 0, 1'000'000'000, 1}));

    EXPECT_EQ(resolve_paint(doc::SolidFill{color::Color::rgb(0.2f, 0.4f, 0.6f, 0.5f)}, {0, 0, 1, 1}),
              ResolvedPaint(SolidPaint{{0.2f, 0.4f, 0.6f, 0.5f}}));
    EXPECT_TRUE(std::holds_alternative<NoPaint>(resolve_paint(doc::PatternFill{}, {0, 0, 1, 1})));
    EXPECT_EQ(paint_colour_at(NoPaint{}, 3, 4), (Rgba{0, 0, 0, 0}));
}

}  // namespace
}  // namespace lf::vector
