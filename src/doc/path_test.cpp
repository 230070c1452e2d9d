#include "doc/path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/describe.h"

namespace lf::doc {
namespace {

using geom::Point;

Knot knot(double x, double y, Point in, Point out) { return {{x, y}, in, out, false}; }

Subpath three_knots(bool closed) {
    return {closed,
            {knot(0, 0, {-1, 0}, {1, 0}), knot(10, 0, {9, 1}, {11, 1}), knot(10, 10, {10, 9}, {10, 11})},
            PathOp::Combine};
}

TEST(Subpath, SegmentCountsFollowKnotsAndClosure) {
    struct Case {
        std::size_t knots;
        bool closed;
        std::size_t segments;
    };
    for (const Case c : {Case{0, false, 0}, Case{1, false, 0}, Case{1, true, 0}, Case{2, false, 1},
                         Case{2, true, 2}, Case{3, false, 2}, Case{3, true, 3}}) {
        Subpath sp{c.closed, std::vector<Knot>(c.knots, Knot::corner({1, 2})), PathOp::Combine};
        EXPECT_EQ(sp.segments().size(), c.segments) << c.knots << (c.closed ? " closed" : " open");
    }
}

TEST(Subpath, SegmentsUseOutThenInControlsAndCloseOnKnotZero) {
    const auto segs = three_knots(true).segments();
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0], (CubicSegment{Point{0, 0}, Point{1, 0}, Point{9, 1}, Point{10, 0}}));
    EXPECT_EQ(segs[1], (CubicSegment{Point{10, 0}, Point{11, 1}, Point{10, 9}, Point{10, 10}}));
    // The closing segment ends at knot 0 and arrives through its in_ctrl.
    EXPECT_EQ(segs[2], (CubicSegment{Point{10, 10}, Point{10, 11}, Point{-1, 0}, Point{0, 0}}));
    EXPECT_EQ(three_knots(false).segments().size(), 2u);
}

TEST(Path, BoundsCoverAnchorsAndControlPoints) {
    EXPECT_FALSE(Path{}.bounds());
    EXPECT_FALSE((Path{{Subpath{}, Subpath{true, {}, PathOp::Join}}}).bounds());

    Path single{{Subpath{false, {Knot::corner({4, 5})}, PathOp::Combine}}};
    EXPECT_EQ(single.bounds(), (PathBounds{4, 5, 4, 5}));

    // A far control point widens the box; a later subpath extends it; an
    // empty subpath in front is skipped.
    Path p{{Subpath{}, three_knots(false), Subpath{false, {knot(3, 3, {3, 3}, {200, -50})}, PathOp::Subtract}}};
    EXPECT_EQ(p.bounds(), (PathBounds{-1, -50, 200, 11}));
    p.inverted = true;
    p.fill_rule = FillRule::EvenOdd;
    EXPECT_EQ(p.bounds(), (PathBounds{-1, -50, 200, 11}));
}

TEST(Path, BoundsPassOverNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN in the very first anchor is replaced by the first number after it.
    Path p{{Subpath{false, {knot(nan, 2, {5, nan}, {7, 1}), knot(3, nan, {3, 4}, {3, 4})}, PathOp::Combine}}};
    EXPECT_EQ(p.bounds(), (PathBounds{3, 1, 7, 4}));
}

TEST(Path, TransformedMapsEveryPointAndKeepsTheRest) {
    Path p{{three_knots(true), Subpath{false, {Knot{{2, 3}, {2, 3}, {2, 3}, true}}, PathOp::Intersect}},
           FillRule::EvenOdd,
           true};
    EXPECT_EQ(p.transformed(geom::Affine::identity()), p);

    const Path moved = p.transformed(geom::Affine::translate(10, 20));
    EXPECT_EQ(moved.subpaths[0].knots[1], knot(20, 20, {19, 21}, {21, 21}));
    EXPECT_EQ(moved.fill_rule, FillRule::EvenOdd);
    EXPECT_TRUE(moved.inverted);
    EXPECT_TRUE(moved.subpaths[0].closed);
    EXPECT_EQ(moved.subpaths[1].op, PathOp::Intersect);
    EXPECT_TRUE(moved.subpaths[1].knots[0].smooth);

    const Path turned = p.transformed(geom::Affine{{0, 1, -1, 0, 0, 0}});
    EXPECT_EQ(turned.subpaths[1].knots[0].anchor, (Point{-3, 2}));
    // The source is untouched.
    EXPECT_EQ(p.subpaths[1].knots[0].anchor, (Point{2, 3}));
}

TEST(Path, EqualityIsNumericAndDescriptionsSeeEveryField) {
    Path a{{three_knots(false)}};
    Path b = a;
    b.subpaths[0].knots[0].anchor.x = -0.0;
    EXPECT_EQ(a, b);  // 0.0 == -0.0
    b.subpaths[0].knots[0].anchor.x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(b, b);

    const std::string base = core::describe(VectorMask{a});
    for (auto change : std::initializer_list<void (*)(VectorMask&)>{
             [](VectorMask& m) { m.path.subpaths[0].closed = true; },
             [](VectorMask& m) { m.path.subpaths[0].op = PathOp::Join; },
             [](VectorMask& m) { m.path.subpaths[0].knots[2].smooth = true; },
             [](VectorMask& m) { m.path.subpaths[0].knots[2].in_ctrl.y = 9.5; },
             [](VectorMask& m) { m.path.fill_rule = FillRule::EvenOdd; },
             [](VectorMask& m) { m.path.inverted = true; },
             [](VectorMask& m) { m.enabled = false; },
             [](VectorMask& m) { m.linked = false; },
             [](VectorMask& m) { m.density = 0.5f; },
             [](VectorMask& m) { m.feather = 2; },
         }) {
        VectorMask m{a};
        change(m);
        EXPECT_NE(core::describe(m), base);
    }
}

TEST(ShapeRecords, StrokeDefaultsAndLiveShapeKinds) {
    const ShapeStroke s;
    EXPECT_EQ(s.width, 3.0f);
    EXPECT_EQ(s.paint, Fill{SolidFill{color::Color::rgb(0, 0, 0)}});
    EXPECT_EQ(s.align, StrokeAlign::Center);
    EXPECT_EQ(s.miter_limit, 100.0f);
    EXPECT_TRUE(s.reaches_outside());
    ShapeStroke inside;
    inside.align = StrokeAlign::Inside;
    EXPECT_FALSE(inside.reaches_outside());

    EXPECT_EQ(live_shape_kind(LiveRect{}), "rect");
    EXPECT_EQ(live_shape_kind(LiveEllipse{}), "ellipse");
    EXPECT_EQ(live_shape_kind(LivePolygon{}), "polygon");
    EXPECT_EQ(live_shape_kind(LiveLine{}), "line");
    EXPECT_NE(core::describe(LiveShape{LiveEllipse{{1, 2, 3, 4}}}), core::describe(LiveShape{LiveRect{{1, 2, 3, 4}}}));
}

}  // namespace
}  // namespace lf::doc
