#include "vector/live_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "vector/coverage.h"
#include "vector/test_paths.h"

namespace lf::vector {
namespace {

using doc::Knot;
using geom::Point;

std::vector<Point> anchors(const doc::Path& p) {
    std::vector<Point> out;
    for (const Knot& k : p.subpaths.at(0).knots) out.push_back(k.anchor);
    return out;
}

void expect_shape_path(const doc::Path& p) {
    ASSERT_EQ(p.subpaths.size(), 1u);
    EXPECT_TRUE(p.subpaths[0].closed);
    EXPECT_EQ(p.subpaths[0].op, doc::PathOp::Combine);
    EXPECT_EQ(p.fill_rule, doc::FillRule::NonZero);
    EXPECT_FALSE(p.inverted);
}

TEST(LiveShape, RoundedRectanglesScaleRadiiAndMergeMeetingKnots) {
    const doc::Path p = to_path(doc::LiveRect{{10, 20, 15, 100}, {10, 10, 10, 10}});
    expect_shape_path(p);
    // 20 needed across 15: the radii become 7.5 and the arcs meet mid-side.
    EXPECT_EQ(anchors(p), (std::vector<Point>{{17.5, 20}, {25, 27.5}, {25, 112.5}, {17.5, 120}, {10, 112.5}, {10, 27.5}}));
    const auto& k = p.subpaths[0].knots;
    EXPECT_EQ(k[0].in_ctrl, (Point{17.5 - 7.5 * kKappa, 20}));
    EXPECT_EQ(k[0].out_ctrl, (Point{17.5 + 7.5 * kKappa, 20})) << "the merged knot takes the next arc's handle";
    EXPECT_EQ(k[5].out_ctrl, (Point{10, 27.5 - 7.5 * kKappa}));

    EXPECT_EQ(anchors(to_path(doc::LiveRect{{0, 0, 40, 30}, {0, 5, 0, 0}})),
              (std::vector<Point>{{0, 0}, {35, 0}, {40, 5}, {40, 30}, {0, 30}}));

    for (const std::array<double, 4> radii : {std::array<double, 4>{0, 0, 0, 0}, {-1, -5, 0, -2}, {NAN, 0, 0, 0}}) {
        const doc::Path plain = to_path(doc::LiveRect{{5, 6, -10, -4}, radii});
        EXPECT_EQ(anchors(plain), (std::vector<Point>{{5, 6}, {15, 6}, {15, 10}, {5, 10}}))
            << "absolute size, still starting at (x, y)";
        for (const Knot& kn : plain.subpaths[0].knots) EXPECT_EQ(kn, Knot::corner(kn.anchor));
    }

    // Area of a rounded rectangle: w h - (4 - pi) r^2 (the chords of the 0.01
    // flattening cut off about 0.06 per corner).
    const doc::Path rounded = to_path(doc::LiveRect{{3, 4, 60, 40}, {8, 8, 8, 8}});
    const double area = testing::sum(path_coverage(rounded, {0, 0, 70, 50}));
    EXPECT_NEAR(area, 60 * 40 - (4 - std::numbers::pi) * 64, 0.3);
}

TEST(LiveShape, PolygonsAndStars) {
    struct Case {
        std::uint32_t sides;
        double ratio;
        std::size_t knots;
    };
    for (const Case c : {Case{0, 1, 3}, Case{1, 0.5, 6}, Case{2, 0, 3}, Case{1000, 1, 100}, Case{6, 0, 6},
                         Case{6, 1, 6}, Case{5, 0.5, 10}, Case{7, NAN, 7}}) {
        const doc::Path p = to_path(doc::LivePolygon{{0, 0, 100, 60}, c.sides, c.ratio});
        expect_shape_path(p);
        EXPECT_EQ(p.subpaths[0].knots.size(), c.knots) << c.sides << " sides, ratio " << c.ratio;
        EXPECT_NEAR(p.subpaths[0].knots[0].anchor.x, 50, 1e-12);
        EXPECT_NEAR(p.subpaths[0].knots[0].anchor.y, 0, 1e-12);
    }
    const doc::Path star = to_path(doc::LivePolygon{{0, 0, 100, 100}, 5, 0.5});
    const auto& k = star.subpaths[0].knots;
    // Clockwise on screen: the second vertex lies right of the first, at half the radius.
    EXPECT_GT(k[1].anchor.x, 50);
    EXPECT_NEAR(std::hypot(k[1].anchor.x - 50, k[1].anchor.y - 50), 25, 1e-12);
    for (const Knot& kn : k) EXPECT_EQ(kn, Knot::corner(kn.anchor));
    // Star area: n R r sin(pi / n).
    const double area = testing::sum(path_coverage(star, {0, 0, 100, 100}));
    EXPECT_NEAR(area, 5 * 50 * 25 * std::sin(std::numbers::pi / 5), 1e-3);
}

TEST(LiveShape, EllipsesAndLines) {
    const doc::Path e = to_path(doc::LiveEllipse{{10, 20, 40, 30}});
    expect_shape_path(e);
    const auto& k = e.subpaths[0].knots;
    EXPECT_EQ(anchors(e), (std::vector<Point>{{30, 20}, {50, 35}, {30, 50}, {10, 35}}));
    EXPECT_EQ(k[0].in_ctrl, (Point{30 - 20 * kKappa, 20}));
    EXPECT_EQ(k[1].out_ctrl, (Point{50, 35 + 15 * kKappa}));
    for (const Knot& kn : k) EXPECT_TRUE(kn.smooth);
    for (const Point a : anchors(to_path(doc::LiveEllipse{{10, 20, 0, 30}}))) EXPECT_EQ(a.x, 10);

    const doc::Path line = to_path(doc::LiveLine{{0, 0}, {10, 0}, 4});
    expect_shape_path(line);
    EXPECT_EQ(anchors(line), (std::vector<Point>{{0, 2}, {10, 2}, {10, -2}, {0, -2}}));
    EXPECT_NEAR(testing::sum(path_coverage(to_path(doc::LiveLine{{2, 2}, {12, 12}, 3}), {0, 0, 20, 20})),
                3 * std::sqrt(200.0), 1e-3);
    EXPECT_EQ(anchors(to_path(doc::LiveLine{{5, 5}, {5, 5}, 6})),
              (std::vector<Point>{{5, 8}, {5, 8}, {5, 2}, {5, 2}}));
    for (const Point a : anchors(to_path(doc::LiveLine{{0, 0}, {3, 4}, -2}))) EXPECT_TRUE(a == Point(0, 0) || a == Point(3, 4));
}

}  // namespace
}  // namespace lf::vector
