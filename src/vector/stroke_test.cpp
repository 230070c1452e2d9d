#include "vector/stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "vector/coverage.h"
#include "vector/live_shape.h"
#include "vector/test_paths.h"

namespace lf::vector {
namespace {

using doc::LineCap;
using doc::LineJoin;
using geom::Point;
using namespace testing;

constexpr double kPi = std::numbers::pi;

StrokeGeometry geometry(double width, LineCap cap = LineCap::Butt, LineJoin join = LineJoin::Miter,
                        double limit = 4) {
    StrokeGeometry g;
    g.width = width;
    g.cap = cap;
    g.join = join;
    g.miter_limit = limit;
    return g;
}

FlatSubpath open_line(std::vector<Point> pts) { return FlatSubpath{pts, std::vector<bool>(pts.size(), true), false}; }

double polygon_area(const Polygon& p) {
    double s = 0;
    for (std::size_t i = 0; i < p.size(); ++i) s += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return s / 2;
}

// The stroked area as the rasteriser sees it (the union of the polygons).
double stroked_area(const doc::Path& path, const StrokeGeometry& g, const geom::Rect& r) {
    return sum(coverage_from_polygons(stroke_path(path, g, 0.01), r));
}

TEST(Stroke, OpenLineCaps) {
    const doc::Path line = path_of({polygon({{10, 20}, {40, 20}}, doc::PathOp::Combine, false)});
    const geom::Rect r{0, 0, 60, 40};
    std::vector<Polygon> butt;
    stroke_polyline(open_line({{10, 20}, {40, 20}}), geometry(6), 0.01, butt);
    ASSERT_EQ(butt.size(), 1u);
    EXPECT_NEAR(polygon_area(butt[0]), 30 * 6, 1e-9);
    EXPECT_NEAR(stroked_area(line, geometry(6), r), 180, 1e-3);
    EXPECT_NEAR(stroked_area(line, geometry(6, LineCap::Square), r), 180 + 2 * 3 * 6, 1e-3);
    EXPECT_NEAR(stroked_area(line, geometry(6, LineCap::Round), r), 180 + kPi * 9, 0.01);

    std::vector<Polygon> square;
    stroke_polyline(open_line({{10, 20}, {40, 20}}), geometry(6, LineCap::Square), 0.01, square);
    EXPECT_EQ(square.size(), 3u);
    for (const Polygon& p : square) EXPECT_GT(polygon_area(p), 0) << "one orientation for the non-zero union";
}

TEST(Stroke, MiterLimitDecidesBetweenMiterAndBevel) {
    // Closed equilateral triangle: 1/cos(60 degrees) = 2.
    const double h = 50 * std::sqrt(3.0);
    const FlatSubpath tri{{{0, 0}, {100, 0}, {50, h}}, {true, true, true}, true};
    std::vector<Polygon> mitred, bevelled;
    stroke_polyline(tri, geometry(4, LineCap::Butt, LineJoin::Miter, 4), 0.01, mitred);
    stroke_polyline(tri, geometry(4, LineCap::Butt, LineJoin::Miter, 1), 0.01, bevelled);
    ASSERT_EQ(mitred.size(), 6u);
    ASSERT_EQ(bevelled.size(), 6u);
    int quads = 0, triangles = 0;
    for (const Polygon& p : mitred) quads += p.size() == 4 && polygon_area(p) < 20;
    for (const Polygon& p : bevelled) triangles += p.size() == 3;
    EXPECT_EQ(quads, 3);
    EXPECT_EQ(triangles, 3);

    // A right angle: 1/cos(45 degrees) = 1.4142...
    const FlatSubpath corner = open_line({{0, 0}, {50, 0}, {50, 50}});
    for (const auto& [limit, points] : {std::pair{1.415, 4u}, std::pair{1.4, 3u}}) {
        std::vector<Polygon> out;
        stroke_polyline(corner, geometry(10, LineCap::Butt, LineJoin::Miter, limit), 0.01, out);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[1].size(), points) << limit;
    }
    // The mitred corner fills the outer square of the turn.
    const doc::Path l = path_of({polygon({{10, 10}, {50, 10}, {50, 50}}, doc::PathOp::Combine, false)});
    EXPECT_NEAR(stroked_area(l, geometry(10, LineCap::Butt, LineJoin::Miter, 2), {0, 0, 60, 60}), 40 * 10 + 40 * 10,
                1e-3);
    EXPECT_NEAR(stroked_area(l, geometry(10, LineCap::Butt, LineJoin::Bevel), {0, 0, 60, 60}), 800 - 12.5, 1e-3);
    EXPECT_NEAR(stroked_area(l, geometry(10, LineCap::Butt, LineJoin::Round), {0, 0, 60, 60}), 775 + kPi * 25 / 4,
                0.01);
}

TEST(Stroke, CirclesBreakRunsOnlyAtTheirKnots) {
    const doc::Path circle = to_path(doc::LiveEllipse{{0, 0, 100, 100}});
    const auto flats = flatten_subpaths(circle, 0.04);
    const auto polys = stroke_polylines(flats, geometry(2, LineCap::Butt, LineJoin::Round), 0.01);
    int runs = 0;
    for (const Polygon& p : polys) runs += p.size() > 20;
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(polys.size(), 8u) << "four runs and four small joins";
    EXPECT_NEAR(stroked_area(circle, geometry(2), {-5, -5, 105, 105}), kPi * (51 * 51 - 49 * 49), 0.2);
}

TEST(Stroke, ReversalsDotsAndWidths) {
    const FlatSubpath back = open_line({{0, 0}, {10, 0}, {0, 0}});
    std::vector<Polygon> round, miter;
    stroke_polyline(back, geometry(4, LineCap::Butt, LineJoin::Round), 0.01, round);
    stroke_polyline(back, geometry(4, LineCap::Butt, LineJoin::Miter), 0.01, miter);
    ASSERT_EQ(round.size(), 3u);
    EXPECT_NEAR(polygon_area(round[1]), kPi * 4 / 2, 0.01) << "a half disc";
    double far = 0;
    for (const Point p : round[1]) far = std::max(far, p.x);
    EXPECT_GT(far, 11.9) << "the fan bulges forward";
    EXPECT_EQ(miter.size(), 2u) << "a zero-area miter is dropped";

    for (const auto& [cap, area] : {std::pair{LineCap::Round, kPi * 9}, std::pair{LineCap::Square, 36.0},
                                    std::pair{LineCap::Butt, 0.0}}) {
        std::vector<Polygon> dot;
        stroke_polyline(open_line({{5, 5}}), geometry(6, cap), 0.01, dot);
        double a = 0;
        for (const Polygon& p : dot) a += polygon_area(p);
        EXPECT_NEAR(a, area, 1e-9);
        std::vector<Polygon> pair;
        stroke_polyline(open_line({{5, 5}, {5, 5}}), geometry(6, cap), 0.01, pair);
        EXPECT_EQ(pair.size(), dot.size()) << "two equal points draw a dot";
    }

    const std::vector<FlatSubpath> line{open_line({{0, 0}, {10, 0}})};
    for (double w : {0.0, -1.0, double(INFINITY), double(NAN)}) EXPECT_TRUE(stroke_polylines(line, geometry(w), 0.01).empty()) << w;

    // A hair-thin round join uses the rasterising tolerance: at most two arc steps.
    std::vector<Polygon> thin;
    stroke_polyline(open_line({{0, 0}, {10, 0}, {10, 10}}), geometry(0.001, LineCap::Butt, LineJoin::Round), 0.01,
                    thin);
    ASSERT_EQ(thin.size(), 3u);
    EXPECT_LE(thin[1].size(), 4u);
}

std::vector<std::pair<double, double>> piece_spans(const std::vector<FlatSubpath>& pieces) {
    std::vector<std::pair<double, double>> out;
    for (const auto& p : pieces) out.emplace_back(p.points.front().x, p.points.back().x);
    return out;
}

TEST(Stroke, DashPatterns) {
    const FlatSubpath line = open_line({{0, 0}, {20, 0}});
    using Spans = std::vector<std::pair<double, double>>;
    const std::vector<double> odd{3, 1, 2};
    EXPECT_EQ(piece_spans(dash_polyline(line, odd, 0)), (Spans{{0, 3}, {4, 6}, {9, 10}, {12, 15}, {16, 18}}));
    const std::vector<double> even{4, 2};
    EXPECT_EQ(piece_spans(dash_polyline(line, even, 1)), (Spans{{0, 3}, {5, 9}, {11, 15}, {17, 20}}));
    EXPECT_EQ(piece_spans(dash_polyline(line, even, -5)), piece_spans(dash_polyline(line, even, 1)));
    EXPECT_EQ(piece_spans(dash_polyline(line, even, 6)), piece_spans(dash_polyline(line, even, 0)));
    EXPECT_EQ(piece_spans(dash_polyline(line, even, NAN)), piece_spans(dash_polyline(line, even, 0)));
    for (const auto& p : dash_polyline(line, even, 0)) EXPECT_FALSE(p.closed);

    const std::vector<double> dots{0, 4};
    const auto d = dash_polyline(line, dots, 0);
    ASSERT_EQ(d.size(), 5u);  // at 0, 4, 8, 12, 16: the walk ends before a dot at 20 gets its second point
    for (std::size_t i = 0; i < d.size(); ++i) {
        ASSERT_EQ(d[i].points.size(), 2u);
        EXPECT_EQ(d[i].points[0], d[i].points[1]);
        EXPECT_NEAR(d[i].points[0].x, 4.0 * i, 1e-12);
    }
    // Dots of diameter `width` through the round cap.
    StrokeGeometry g = geometry(2, LineCap::Round);
    g.dashes = dots;
    const doc::Path path = path_of({polygon({{10, 10}, {30, 10}}, doc::PathOp::Combine, false)});
    EXPECT_NEAR(stroked_area(path, g, {0, 0, 40, 20}), 5 * kPi, 0.01);

    const std::vector<double> none{0, 0};
    EXPECT_EQ(dash_polyline(line, none, 3), (std::vector<FlatSubpath>{line})) << "a zero pattern is solid";

    // A closed square is dashed across its closing segment; its first and last
    // dashes stay separate pieces. Points at segment ends keep the vertex flag
    // of the polyline; points inside a segment are vertices.
    const FlatSubpath square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {true, false, true, true}, true};
    const std::vector<double> long_dash{7, 3};
    const auto pieces = dash_polyline(square, long_dash, 5);
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces.front().points, (std::vector<Point>{{0, 0}, {2, 0}}));
    EXPECT_EQ(pieces.back().points, (std::vector<Point>{{0, 5}, {0, 0}}));
    EXPECT_EQ(pieces[1].points, (std::vector<Point>{{5, 0}, {10, 0}, {10, 2}}));
    EXPECT_EQ(pieces[1].vertex_flags, (std::vector<bool>{true, false, true}));
}

}  // namespace
}  // namespace lf::vector
