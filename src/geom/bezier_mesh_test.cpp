#include "geom/bezier_mesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/panic.h"

namespace lf::geom {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expect_near(Point a, Point b, double tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
}

// A smooth mapping that no bicubic reproduces exactly, so patches differ.
Point wavy(double u, double v) { return {300 * u + 20 * std::sin(3 * v), 150 * v + 15 * std::cos(4 * u) * u}; }

BezierMesh wavy_mesh() { return BezierMesh::fit(std::vector<double>{0, 0.4, 1}, std::vector<double>{0, 0.5, 1}, wavy); }

TEST(BezierMesh, ControlGridIsRaisedToOneCubicPatch) {
    const std::vector<Point> square{{0, 0}, {30, 0}, {0, 30}, {30, 30}};
    const auto m = BezierMesh::from_control_grid(2, 2, square);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->us, (std::vector<double>{0, 1}));
    EXPECT_EQ(m->vs, (std::vector<double>{0, 1}));
    ASSERT_EQ(m->points.size(), 16u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) expect_near(m->point(r, c), {10.0 * c, 10.0 * r}, 1e-12);

    // A quadratic row keeps its curve: Q0, Q0 + 2/3 (Q1 - Q0), Q2 + 2/3 (Q1 - Q2), Q2.
    const std::vector<Point> quad{{0, 0}, {10, 10}, {20, 0}, {0, 50}, {10, 60}, {20, 50}};
    const auto q = BezierMesh::from_control_grid(3, 2, quad);
    ASSERT_TRUE(q);
    expect_near(q->point(0, 1), {20.0 / 3, 20.0 / 3}, 1e-12);
    expect_near(q->point(0, 2), {40.0 / 3, 20.0 / 3}, 1e-12);
    expect_near(q->eval(0.5, 0), {10, 5}, 1e-12);  // the quadratic's own midpoint

    std::vector<Point> five(10, Point{});
    EXPECT_FALSE(BezierMesh::from_control_grid(5, 2, five));
    EXPECT_FALSE(BezierMesh::from_control_grid(2, 2, std::vector<Point>(5)));
    EXPECT_FALSE(BezierMesh::from_control_grid(1, 4, std::vector<Point>(4)));
    auto bad = square;
    bad[3].y = kNaN;
    EXPECT_FALSE(BezierMesh::from_control_grid(2, 2, bad));
}

TEST(BezierMesh, IdentityIsTheUniformGridAtThirds) {
    const BezierMesh m = BezierMesh::identity({0, 0, 300, 150}, 3, 1);
    ASSERT_EQ(m.us.size(), 4u);
    EXPECT_NEAR(m.us[1], 1.0 / 3, 1e-15);
    EXPECT_NEAR(m.us[2], 2.0 / 3, 1e-15);
    EXPECT_EQ(m.us.back(), 1.0);
    EXPECT_EQ(m.vs, (std::vector<double>{0, 1}));
    ASSERT_EQ(m.point_columns(), 10u);
    ASSERT_EQ(m.point_rows(), 4u);
    ASSERT_EQ(m.points.size(), 40u);
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 10; ++c) expect_near(m.point(r, c), {c * 100.0 / 3, r * 50.0}, 1e-9);
    EXPECT_TRUE(m.is_well_formed());

    const BezierMesh clamped = BezierMesh::identity({0, 0, 10, 10}, 0, 200);
    EXPECT_EQ(clamped.patch_columns(), 1u);
    EXPECT_EQ(clamped.patch_rows(), 64u);
    EXPECT_EQ(clamped.vs.back(), 1.0);
}

TEST(BezierMesh, FitReproducesAnAffineMapAndInterpolatesCorners) {
    const auto affine = [](double u, double v) { return Point{10 + 200 * u + 30 * v, -5 + 20 * u + 90 * v}; };
    const BezierMesh m = BezierMesh::fit(std::vector<double>{0, 0.25, 1}, std::vector<double>{0, 0.6, 0.7, 1}, affine);
    for (double u : {0.0, 0.1, 0.25, 0.6, 1.0})
        for (double v : {0.0, 0.33, 0.65, 0.9, 1.0}) expect_near(m.eval(u, v), affine(u, v), 1e-9);

    const BezierMesh w = wavy_mesh();
    for (double u : {0.0, 0.4, 1.0})
        for (double v : {0.0, 0.5, 1.0}) expect_near(w.eval(u, v), wavy(u, v), 1e-9, "patch corners interpolate");
}

TEST(BezierMesh, EvalClampsAndIsContinuousAcrossKnots) {
    const BezierMesh m = wavy_mesh();
    EXPECT_EQ(m.eval(-1, 2), m.eval(0, 1));
    EXPECT_EQ(m.eval(7, -3), m.eval(1, 0));
    for (double v : {0.0, 0.2, 0.5, 0.77}) {
        const Point at = m.eval(0.4, v);  // the interval that ends at the knot
        expect_near(at, m.eval(0.4 + 1e-12, v), 1e-8);
    }
    // Degenerate intervals evaluate with local parameter 0 instead of dividing by zero.
    BezierMesh d = BezierMesh::fit(std::vector<double>{0, 0.5, 0.5, 1}, std::vector<double>{0, 1}, wavy);
    const Point p = d.eval(0.5, 0.3);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(BezierMesh, BrokenInvariantsStopWithAnIndexFailure) {
    BezierMesh m = wavy_mesh();
    m.points.pop_back();
    EXPECT_FALSE(m.is_well_formed());
    EXPECT_THROW(m.eval(0.5, 0.5), lf::Panic);
    BezierMesh no_knots;
    EXPECT_THROW(no_knots.eval(0, 0), lf::Panic);
    EXPECT_THROW(no_knots.transpose(), lf::Panic);
}

TEST(BezierMesh, SplitKeepsTheSurfaceAndRefusesNearKnots) {
    const std::vector<Point> grid{{0, 0}, {40, -30}, {90, 20}, {120, 0},
                                  {0, 80}, {30, 110}, {80, 60}, {120, 80}};
    BezierMesh m = *BezierMesh::from_control_grid(4, 2, grid);
    const BezierMesh before = m;
    ASSERT_TRUE(m.split_u(0.5));
    EXPECT_EQ(m.us, (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(m.point_columns(), 7u);
    EXPECT_EQ(m.points.size(), 28u);
    for (double u = 0; u <= 1.0; u += 0.125)
        for (double v : {0.0, 0.3, 1.0}) expect_near(m.eval(u, v), before.eval(u, v), 1e-9);

    BezierMesh edge = before;
    EXPECT_FALSE(edge.split_u(0.004));
    EXPECT_FALSE(edge.split_u(0.996));
    EXPECT_EQ(edge, before);

    BezierMesh twice = before;
    ASSERT_TRUE(twice.split_u(0.1));
    EXPECT_FALSE(twice.split_u(0.105)) << "d = 0.0055... of the interval 0.1..1";
    EXPECT_EQ(twice.us.size(), 3u);
}

TEST(BezierMesh, MergeUndoesASplitAndRefusesEndsAndEmptyIntervals) {
    const BezierMesh before = wavy_mesh();
    BezierMesh m = before;
    ASSERT_TRUE(m.split_u(0.3));  // inside the first interval 0..0.4
    ASSERT_EQ(m.us.size(), 4u);
    ASSERT_TRUE(m.merge_u(1));
    ASSERT_EQ(m.us, before.us);
    ASSERT_EQ(m.points.size(), before.points.size());
    for (std::size_t i = 0; i < m.points.size(); ++i) expect_near(m.points[i], before.points[i], 1e-9);

    EXPECT_FALSE(m.merge_u(0));
    EXPECT_FALSE(m.merge_u(m.us.size() - 1));
    EXPECT_FALSE(m.merge_u(17));
    EXPECT_EQ(m.us, before.us);

    BezierMesh degenerate = BezierMesh::fit(std::vector<double>{0, 0.5, 0.5, 1}, std::vector<double>{0, 1}, wavy);
    const BezierMesh kept = degenerate;
    EXPECT_FALSE(degenerate.merge_u(1)) << "no width on the left of the knot";
    EXPECT_FALSE(degenerate.merge_u(2)) << "no width on the right of the knot";
    EXPECT_EQ(degenerate, kept);
}

TEST(BezierMesh, TransposeSwapsParametersAndTwiceRestores) {
    const BezierMesh before = wavy_mesh();
    BezierMesh m = before;
    m.transpose();
    EXPECT_EQ(m.us, before.vs);
    EXPECT_EQ(m.vs, before.us);
    for (double u : {0.0, 0.3, 0.7, 1.0})
        for (double v : {0.1, 0.5, 0.9}) expect_near(m.eval(v, u), before.eval(u, v), 1e-12);
    m.transpose();
    EXPECT_EQ(m, before);
}

TEST(BezierMesh, InvertFindsParametersAndClampsOutside) {
    const BezierMesh m = wavy_mesh();
    const Point exact = m.invert(m.eval(0.25, 0.75));
    EXPECT_EQ(exact.x, 0.25);
    EXPECT_EQ(exact.y, 0.75);
    const Point refined = m.invert(m.eval(0.3, 0.3));
    EXPECT_NEAR(refined.x, 0.3, 1e-7);
    EXPECT_NEAR(refined.y, 0.3, 1e-7);

    const BezierMesh box = BezierMesh::identity({100, 50, 300, 150}, 2, 2);
    const Point right = box.invert({500, 120});
    EXPECT_NEAR(right.x, 1.0, 1e-12);
    // On the clamped edge the u step has no slope, so refinement stops at the
    // nearest coarse sample.
    EXPECT_NEAR(right.y, 0.7, 1.0 / 96);
    const Point corner = box.invert({-1e6, -1e6});
    EXPECT_EQ(corner.x, 0.0);
    EXPECT_EQ(corner.y, 0.0);
}

}  // namespace
}  // namespace lf::geom
