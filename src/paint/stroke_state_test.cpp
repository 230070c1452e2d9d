#include "paint/stroke_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lf::paint {
namespace {

BrushSettings plain(float size = 20, float spacing = 0.25f) {
    BrushSettings s;
    s.size = size;
    s.spacing = spacing;
    s.smoothing.amount = 0;
    s.seed = 3;
    return s;
}

StrokePoint pt(double x, double y, double time = 0, float pressure = 1) {
    StrokePoint p;
    p.x = x;
    p.y = y;
    p.time = time;
    p.pressure = pressure;
    return p;
}

struct Placed {
    std::vector<DabStamp> main, dual;
};

Placed run(const BrushSettings& s, const std::vector<StrokePoint>& points, bool finish = true, double zoom = 1) {
    StrokeState state(s, zoom);
    Placed r;
    state.add_points(points, r.main, r.dual);
    if (finish) state.finish(r.main, r.dual);
    return r;
}

std::vector<double> xs(const std::vector<DabStamp>& stamps) {
    std::vector<double> out;
    for (const DabStamp& d : stamps) out.push_back(d.x);
    return out;
}

TEST(StrokePlacement, ClickAndZeroLengthSegments) {
    // One point: nothing until finish, then exactly one dab with index 0.
    StrokeState state(plain(), 1);
    std::vector<DabStamp> main, dual;
    const std::vector<StrokePoint> one{pt(5, 5)};
    state.add_points(one, main, dual);
    EXPECT_TRUE(main.empty());
    state.finish(main, dual);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].index, 0u);
    EXPECT_EQ(main[0].x, 5.0);
    state.finish(main, dual);  // finishing again adds nothing
    EXPECT_EQ(main.size(), 1u);

    // Two points at one place: the first dab comes with the second point, then nothing more.
    StrokeState still(plain(), 1);
    main.clear();
    const std::vector<StrokePoint> two{pt(5, 5), pt(5, 5)};
    still.add_points(two, main, dual);
    EXPECT_EQ(main.size(), 1u);
    still.finish(main, dual);
    EXPECT_EQ(main.size(), 1u);
}

TEST(StrokePlacement, PointsOutsideTheCanvasLimitsAreSkipped) {
    const Placed r = run(plain(20, 0.25f), {pt(0, 0), pt(NAN, 0), pt(1e300, 0), pt(0, -INFINITY), pt(2e6, 5), pt(10, 0)});
    EXPECT_THAT(xs(r.main), ::testing::ElementsAre(0.0, 5.0, 10.0));
}

TEST(StrokePlacement, SpacingDistances) {
    struct Case {
        const char* name;
        float size;
        float spacing;
        double step;
    };
    const Case cases[] = {
        {"quarter of 20 px", 20, 0.25f, 5.0},
        {"tiny brush keeps half a pixel", 1, 0.1f, 0.5},
        {"spacing floor 0.01", 300, 0.0001f, 3.0},
        {"NaN spacing counts as the floor", 300, NAN, 3.0},
    };
    for (const Case& c : cases) {
        const Placed r = run(plain(c.size, c.spacing), {pt(0, 0), pt(30, 0), pt(60, 0)});
        ASSERT_GE(r.main.size(), 3u) << c.name;
        const std::size_t n = static_cast<std::size_t>(std::floor(60.0 / c.step + 1e-9)) + 1;
        ASSERT_EQ(r.main.size(), n) << c.name;
        for (std::size_t i = 0; i < r.main.size(); ++i) {
            EXPECT_NEAR(r.main[i].x, c.step * static_cast<double>(i), 1e-6) << c.name << " dab " << i;
            EXPECT_EQ(r.main[i].index, i) << c.name;
        }
    }
    // Pen pressure scales the step through the size: pressure 0.5 halves it.
    const Placed half = run(plain(20, 0.25f), {pt(0, 0, 0, 0.5f), pt(10, 0, 0, 0.5f)});
    EXPECT_THAT(xs(half.main), ::testing::ElementsAre(0.0, 2.5, 5.0, 7.5, 10.0));
    // Scattering several stamps per dab does not change the dab spacing.
    BrushSettings many = plain(20, 0.5f);
    many.scattering.enabled = true;
    many.scattering.count = 3;
    EXPECT_EQ(run(many, {pt(0, 0), pt(20, 0)}).main.size(), 9u);
}

TEST(StrokePlacement, TimeModeAndBuildUp) {
    BrushSettings timed = plain();
    timed.spacing_enabled = false;
    // 16 ms per segment: two dabs on a long segment, one on a short one
    // (surplus time dropped), one per point when times are equal.
    EXPECT_EQ(run(timed, {pt(0, 0, 0), pt(10, 0, 16)}, false).main.size(), 1u + 2u);
    EXPECT_EQ(run(timed, {pt(0, 0, 0), pt(0.3, 0, 16), pt(0.6, 0, 20)}, false).main.size(), 1u + 1u + 0u);
    EXPECT_EQ(run(timed, {pt(0, 0, 5), pt(3, 0, 5), pt(6, 0, 5)}, false).main.size(), 1u + 1u + 1u);
    // A resting pen paints nothing in time mode.
    EXPECT_EQ(run(timed, {pt(0, 0, 0), pt(0, 0, 100)}, false).main.size(), 1u);

    BrushSettings air = plain();
    air.build_up = true;
    air.build_up_rate = 20;  // every 50 ms
    const Placed rest = run(air, {pt(0, 0, 0), pt(0, 0, 100)}, false);
    EXPECT_EQ(rest.main.size(), 1u + 2u);
    const Placed long_rest = run(air, {pt(0, 0, 0), pt(0, 0, 50.0 * 512 + 1)}, false);
    EXPECT_EQ(long_rest.main.size(), 1u + 1u);
    // Build-up dabs sit along the segment at the time fractions.
    const Placed moving = run(air, {pt(0, 0, 0), pt(1, 0, 100)}, false);
    EXPECT_THAT(xs(moving.main), ::testing::ElementsAre(0.0, 0.5, 1.0));
}

TEST(StrokePlacement, Smoothing) {
    // Pulled string: amount 0.5 at zoom 2 trails by 25 px.
    BrushSettings pulled = plain();
    pulled.smoothing = Smoothing{0.5f, true, false, false, true};
    StrokeState state(pulled, 2);
    std::vector<DabStamp> main, dual;
    const std::vector<StrokePoint> inside{pt(0, 0), pt(20, 0), pt(0, 24)};
    state.add_points(inside, main, dual);
    EXPECT_TRUE(main.empty());
    const std::vector<StrokePoint> out{pt(100, 0)};
    state.add_points(out, main, dual);
    ASSERT_FALSE(main.empty());
    EXPECT_NEAR(main.back().x, 75.0, 1e-9);

    // Catch-up at amount 1: 5 percent of the remaining way per 16 ms.
    BrushSettings lazy = plain();
    lazy.smoothing = Smoothing{1.0f, false, true, false, false};
    // Input time since the previous sample -> smoothed x (steps: round(dt / 16) within 1..64).
    const std::pair<double, double> catch_up[] = {{16, 5}, {32, 9.75}, {7, 5}, {1e9, 100 - 100 * std::pow(0.95, 64)}};
    for (const auto& [time, expected] : catch_up) {
        StrokeState lazy_state(lazy, 1);
        main.clear();
        const std::vector<StrokePoint> two{pt(0, 0, 0), pt(100, 0, time)};
        lazy_state.add_points(two, main, dual);
        ASSERT_TRUE(lazy_state.smoothed_point().has_value());
        EXPECT_NEAR(lazy_state.smoothed_point()->x, expected, 1e-4) << time;
    }

    // Catch-up on end jumps to the last input point.
    BrushSettings end = plain(2, 0.5f);
    end.smoothing = Smoothing{0.9f, false, false, true, false};
    const Placed ended = run(end, {pt(0, 0), pt(10, 0)});
    EXPECT_NEAR(ended.main.back().x, 10.0, 1e-9);
    end.smoothing.catch_up_on_end = false;
    EXPECT_LT(run(end, {pt(0, 0), pt(10, 0)}).main.back().x, 2.0);
}

TEST(StrokePlacement, PoseDirectionAndDualBrush) {
    // The stamp angle follows the stroke direction (angle control `direction`).
    BrushSettings dir = plain(10, 1);
    dir.shape_dynamics.enabled = true;
    dir.shape_dynamics.angle.control = BrushControl::Direction;
    const Placed up = run(dir, {pt(0, 0), pt(0, -30)});
    ASSERT_GE(up.main.size(), 2u);
    for (const DabStamp& d : up.main) EXPECT_NEAR(d.angle, M_PI / 2, 1e-5);

    // A fixed pose pressure replaces the pen's.
    BrushSettings posed = plain(20, 0.25f);
    posed.pose.enabled = true;
    posed.pose.override_pressure = true;
    posed.pose.pressure = 0.5f;
    EXPECT_EQ(run(posed, {pt(0, 0, 0, 1), pt(10, 0, 0, 1)}).main.size(), 5u);

    // The dual brush has its own spacing and stamps.
    BrushSettings dual = plain(20, 0.25f);
    dual.dual_brush.enabled = true;
    dual.dual_brush.size = 40;
    dual.dual_brush.spacing = 0.5f;
    const Placed r = run(dual, {pt(0, 0), pt(100, 0)});
    EXPECT_EQ(r.main.size(), 21u);
    EXPECT_THAT(xs(r.dual), ::testing::ElementsAre(0.0, 20.0, 40.0, 60.0, 80.0, 100.0));
    EXPECT_TRUE(run(plain(), {pt(0, 0), pt(100, 0)}).dual.empty());
}

}  // namespace
}  // namespace lf::paint
