#include "vector/flatten.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vector/live_shape.h"

namespace lf::vector {
namespace {

using geom::Point;

doc::Subpath segment(Point p0, Point c1, Point c2, Point p3) {
    doc::Subpath sp;
    sp.knots = {doc::Knot{p0, p0, c1, false}, doc::Knot{p3, c2, p3, false}};
    return sp;
}

Point bezier(Point p0, Point c1, Point c2, Point p3, double t) {
    const double u = 1 - t;
    return p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p3 * (t * t * t);
}

TEST(FlattenSubpath, StraightSegmentsAddOnlyTheirEndPoint) {
    struct Case {
        const char* what;
        Point c1, c2;
        std::size_t points;
    };
    const Case cases[] = {
        {"controls on the anchors", {0, 0}, {10, 5}, 2},
        {"controls on the chord", {2, 1}, {8, 4}, 2},
        {"controls in reverse order on the chord", {8, 4}, {2, 1}, 2},
        {"control just beyond the end", {2, 1}, {10.00002, 5.00001}, 0},
        {"control off the chord", {2, 1.001}, {8, 4}, 0},
    };
    for (const auto& c : cases) {
        const FlatSubpath f = flatten_subpath(segment({0, 0}, c.c1, c.c2, {10, 5}), 0.01);
        if (c.points) {
            EXPECT_EQ(f.points.size(), c.points) << c.what;
        } else {
            EXPECT_GT(f.points.size(), 2u) << c.what << ": sampled as a curve";
        }
        EXPECT_EQ(f.points.back(), (Point{10, 5})) << c.what;
        EXPECT_TRUE(f.vertex_flags.front() && f.vertex_flags.back()) << c.what;
    }
}

TEST(FlattenSubpath, CurvesStayWithinTheTolerance) {
    const Point p0{0, 0}, c1{40, -90}, c2{160, 120}, p3{200, 10};
    for (double tol : {0.5, 0.01}) {
        const FlatSubpath f = flatten_subpath(segment(p0, c1, c2, p3), tol);
        const std::size_t n = f.points.size() - 1;
        ASSERT_GE(n, 2u);
        for (std::size_t i = 1; i < f.vertex_flags.size() - 1; ++i) EXPECT_FALSE(f.vertex_flags[i]);
        // Uniform samples: the chord's midpoint lies within tol of the curve's midpoint.
        for (std::size_t i = 0; i < n; ++i) {
            const Point mid = (f.points[i] + f.points[i + 1]) * 0.5;
            const Point on = bezier(p0, c1, c2, p3, (i + 0.5) / n);
            EXPECT_LE(std::hypot(mid.x - on.x, mid.y - on.y), tol) << i;
        }
    }
}

TEST(FlattenSubpath, SegmentToleranceAndSampleCap) {
    // Control length 0.05: the segment tolerance is max(min(0.01, 0.00005), 0.0001).
    const Point p0{0, 0}, c1{0.02, 0.0}, c2{0.02, 0.01}, p3{0.02, 0.02};
    const double m = std::max(std::hypot(p0.x - 2 * c1.x + c2.x, p0.y - 2 * c1.y + c2.y),
                              std::hypot(c1.x - 2 * c2.x + p3.x, c1.y - 2 * c2.y + p3.y));
    const auto expected = static_cast<std::size_t>(std::ceil(std::sqrt(0.75 * m / 0.0001)));
    EXPECT_EQ(flatten_subpath(segment(p0, c1, c2, p3), 0.01).points.size(), expected + 1);

    const FlatSubpath huge = flatten_subpath(segment({0, 0}, {1e9, 0}, {-1e9, 1e9}, {1e9, 1e9}), 1e-9);
    EXPECT_EQ(huge.points.size(), 65537u);
    const FlatSubpath inf = flatten_subpath(segment({0, 0}, {INFINITY, 0}, {0, 5}, {5, 5}), 0.01);
    EXPECT_EQ(inf.points.size(), 2u) << "a non-finite sample count becomes one sample";
}

TEST(FlattenSubpath, ClosedSubpathsDoNotRepeatTheirFirstPoint) {
    doc::Subpath sp = to_path(doc::LiveEllipse{{0, 0, 100, 50}}).subpaths[0];
    const FlatSubpath f = flatten_subpath(sp, 0.01);
    EXPECT_TRUE(f.closed);
    EXPECT_NE(f.points.back(), f.points.front());
    EXPECT_EQ(f.points.size(), f.vertex_flags.size());
    EXPECT_EQ(std::count(f.vertex_flags.begin(), f.vertex_flags.end(), true), 4);

    // A last knot on the first: the straight closing segment adds nothing and
    // the first point stays a vertex.
    doc::Subpath loop;
    loop.closed = true;
    for (Point p : {Point{0, 0}, Point{5, 0}, Point{5, 5}, Point{0, 0}}) loop.knots.push_back(doc::Knot::corner(p));
    const FlatSubpath l = flatten_subpath(loop, 0.01);
    EXPECT_EQ(l.points, (std::vector<Point>{{0, 0}, {5, 0}, {5, 5}}));
    EXPECT_TRUE(l.vertex_flags[0]);

    doc::Subpath one;
    one.knots = {doc::Knot::corner({3, 4})};
    EXPECT_EQ(flatten_subpath(one, 0.01), (FlatSubpath{{{3, 4}}, {true}, false}));
    EXPECT_EQ(flatten_subpath(doc::Subpath{}, 0.01), FlatSubpath{});
}

}  // namespace
}  // namespace lf::vector
