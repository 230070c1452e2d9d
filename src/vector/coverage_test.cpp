#include "vector/coverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/parallel.h"
#include "vector/flatten.h"
#include "vector/live_shape.h"
#include "vector/test_paths.h"

namespace lf::vector {
namespace {

using doc::FillRule;
using doc::PathOp;
using geom::Point;
using geom::Rect;
using namespace testing;

float at(const std::vector<float>& cov, const Rect& r, int x, int y) {
    return cov[static_cast<std::size_t>(y - r.y0) * static_cast<std::size_t>(r.width()) + (x - r.x0)];
}

TEST(PathCoverage, SquaresGiveExactPixelAreas) {
    const Rect r{0, 0, 4, 4};
    const auto cov = path_coverage(path_of({box(0, 0, 2, 2)}), r);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(cov, r, x, y), x < 2 && y < 2 ? 1.0f : 0.0f) << x << "," << y;

    const auto shifted = path_coverage(path_of({box(0.5, 0, 2.5, 2)}), r);
    EXPECT_EQ(at(shifted, r, 0, 0), 0.5f);
    EXPECT_EQ(at(shifted, r, 1, 1), 1.0f);
    EXPECT_EQ(at(shifted, r, 2, 1), 0.5f);
    EXPECT_EQ(at(shifted, r, 2, 2), 0.0f);

    // A unit square cut by its diagonal; a rectangle offset from the origin.
    const auto tri = path_coverage(path_of({polygon({{0, 0}, {1, 0}, {1, 1}})}), {0, 0, 1, 1});
    EXPECT_FLOAT_EQ(tri[0], 0.5f);
    const Rect off{-3, 5, 2, 9};
    const auto cov2 = path_coverage(path_of({box(-2.25, 6, -1, 8.5)}), off);
    EXPECT_FLOAT_EQ(at(cov2, off, -3, 6), 0.25f);
    EXPECT_FLOAT_EQ(at(cov2, off, -2, 8), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(sum(cov2)), 1.25f * 2.5f);

    // Edges left of the rectangle still count.
    const Rect right{0, 0, 12, 2};
    const auto wide = path_coverage(path_of({box(-10, 0, 10, 2)}), right);
    for (int x = 0; x < 12; ++x) EXPECT_EQ(at(wide, right, x, 1), x < 10 ? 1.0f : 0.0f) << x;
}

TEST(PathCoverage, CircleAreaAndExactPolygonArea) {
    const double radius = 37.3;
    const Rect r{0, 0, 80, 80};
    const doc::Path circle = to_path(doc::LiveEllipse{{2.6, 3.1, 2 * radius, 2 * radius}});
    const auto cov = path_coverage(circle, r);
    const double area = sum(cov);
    EXPECT_NEAR(area, std::numbers::pi * radius * radius, 0.005 * std::numbers::pi * radius * radius);
    EXPECT_EQ(at(cov, r, 40, 40), 1.0f);
    EXPECT_EQ(at(cov, r, 1, 1), 0.0f);

    // Against the flattened polygon's own area the scan is exact up to f32 sums.
    const auto poly = flatten_subpath(circle.subpaths[0], kFillTolerance).points;
    double shoelace = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point p = poly[i], q = poly[(i + 1) % poly.size()];
        shoelace += p.x * q.y - q.x * p.y;
    }
    EXPECT_NEAR(area, std::abs(shoelace) / 2, 1e-3);
    for (float v : cov) EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
}

TEST(PathCoverage, FillRulesAndCombineOperations) {
    const Rect r{0, 0, 8, 8};
    // A = (0,0)-(4,4), B = (2,2)-(6,6): union 28, A - B 12, overlap 4, xor 24.
    struct Case {
        const char* what;
        doc::Path path;
        double area;
        float overlap;  // pixel (3, 3), inside both
        float only_a;   // pixel (0, 0)
        float only_b;   // pixel (5, 5)
    };
    const auto two = [](PathOp op, FillRule rule = FillRule::NonZero) {
        return path_of({box(0, 0, 4, 4), box(2, 2, 6, 6, op)}, rule);
    };
    const Case cases[] = {
        {"one NonZero group", two(PathOp::Join), 28, 1, 1, 1},
        {"one EvenOdd group", two(PathOp::Join, FillRule::EvenOdd), 24, 0, 1, 1},
        {"Combine", two(PathOp::Combine), 28, 1, 1, 1},
        {"Combine under EvenOdd", two(PathOp::Combine, FillRule::EvenOdd), 28, 1, 1, 1},
        {"Subtract", two(PathOp::Subtract), 12, 0, 1, 0},
        {"Intersect", two(PathOp::Intersect), 4, 1, 0, 0},
        {"Exclude", two(PathOp::Exclude), 24, 0, 1, 1},
        {"first op is ignored", path_of({box(0, 0, 4, 4, PathOp::Subtract), box(2, 2, 6, 6, PathOp::Combine)}), 28,
         1, 1, 1},
    };
    for (const auto& c : cases) {
        const auto cov = path_coverage(c.path, r);
        EXPECT_NEAR(sum(cov), c.area, 1e-4) << c.what;
        EXPECT_EQ(at(cov, r, 3, 3), c.overlap) << c.what;
        EXPECT_EQ(at(cov, r, 0, 0), c.only_a) << c.what;
        EXPECT_EQ(at(cov, r, 5, 5), c.only_b) << c.what;
    }

    // Join keeps a hole cut by a second subpath in the same EvenOdd group, and a
    // later Subtract group still works on the joined component.
    const auto ring = path_of({box(0, 0, 8, 8), box(2, 2, 6, 6, PathOp::Join), box(0, 0, 1, 8, PathOp::Subtract)},
                              FillRule::EvenOdd);
    EXPECT_NEAR(sum(path_coverage(ring, r)), 64 - 16 - 8, 1e-4);
}

TEST(PathCoverage, InversionAndEmptyPaths) {
    const Rect r{-2, -2, 3, 3};
    for (float v : path_coverage(path_of({}, FillRule::NonZero, true), r)) EXPECT_EQ(v, 1.0f);
    for (float v : path_coverage(path_of({}), r)) EXPECT_EQ(v, 0.0f);
    const auto hole = path_coverage(path_of({box(0, 0, 1.5, 1)}, FillRule::NonZero, true), r);
    EXPECT_EQ(at(hole, r, 0, 0), 0.0f);
    EXPECT_EQ(at(hole, r, 1, 0), 0.5f);
    EXPECT_EQ(at(hole, r, -2, 0), 1.0f);
    EXPECT_EQ(at(hole, r, 2, 2), 1.0f);
    EXPECT_TRUE(path_coverage(path_of({box(0, 0, 1, 1)}), {5, 5, 5, 9}).empty());
    EXPECT_TRUE(path_coverage(path_of({box(0, 0, 1, 1)}), {5, 5, 2, 9}).empty());
    const std::int32_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    EXPECT_THROW(path_coverage(path_of({box(0, 0, 1, 1)}), {lo, lo, hi, hi}), std::bad_alloc)
        << "a size that overflows is refused before anything is written";
}

TEST(PathCoverage, SelfIntersectionsAreSplitAtTheCrossing) {
    // Bow-tie crossing at (1.5, 1.5), in the middle of pixel (1, 1).
    const Rect r{0, 0, 3, 3};
    const auto cov = path_coverage(path_of({polygon({{0, 0}, {3, 3}, {3, 0}, {0, 3}})}), r);
    EXPECT_NEAR(sum(cov), 4.5, 1e-5);
    EXPECT_FLOAT_EQ(at(cov, r, 1, 1), 0.5f);
    EXPECT_FLOAT_EQ(at(cov, r, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(at(cov, r, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(at(cov, r, 1, 0), 0.0f);
    EXPECT_FLOAT_EQ(at(cov, r, 2, 1), 1.0f);
}

TEST(PathCoverage, NonFiniteCoordinatesDropOnlyTheirEdges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EdgeList list;
    const std::vector<Polyline> polys{{{0, 0}, {4, 0}, {nan, 2}, {4, 4}, {0, 4}}};
    list.add_group(polys, PathOp::Combine, FillRule::NonZero);
    ASSERT_EQ(list.edges.size(), 1u) << "only the left edge survives";
    EXPECT_EQ(list.bounds, (std::array<double, 4>{0, 0, 4, 4}));
    const auto cov = coverage_from_polygons(list, {0, 0, 6, 4});
    for (float v : cov) EXPECT_EQ(v, 1.0f) << "the left edge alone fills to its right";
}

TEST(PathCoverage, BandsGiveTheSameValuesWhateverTheThreadCount) {
    doc::Path p = to_path(doc::LivePolygon{{3.3, -20.7, 390.2, 2100.4}, 9, 0.45});
    p.subpaths.push_back(to_path(doc::LiveEllipse{{-30, 400.5, 300, 900}}).subpaths[0]);
    p.subpaths.back().op = PathOp::Exclude;
    p.subpaths.push_back(box(100.25, 1000.5, 200.75, 1500.125, PathOp::Join));
    p.fill_rule = FillRule::EvenOdd;
    for (const Rect r : {Rect{0, 0, 40, 2000}, Rect{-17, -31, 413, 2093}}) {
        std::vector<float> one, many;
        core::with_thread_count(1, [&] { one = path_coverage(p, r); });
        core::with_thread_count(16, [&] { many = path_coverage(p, r); });
        ASSERT_EQ(one.size(), many.size());
        EXPECT_EQ(0, std::memcmp(one.data(), many.data(), one.size() * sizeof(float)));
        // A rectangle's rows scanned on their own agree with the banded scan.
        const auto row = path_coverage(p, {r.x0, r.y0 + 700, r.x1, r.y0 + 701});
        EXPECT_EQ(0, std::memcmp(row.data(), one.data() + 700 * r.width(), row.size() * sizeof(float)));
    }
}

TEST(VectorMaskCoverage, EnabledFlagEmptyPathsAndDensity) {
    const Rect r{0, 0, 4, 2};
    doc::VectorMask mask;
    mask.path = path_of({box(0, 0, 2, 2)});
    mask.enabled = false;
    for (float v : vector_mask_coverage(mask, r)) EXPECT_EQ(v, 1.0f);

    mask.enabled = true;
    const auto cov = vector_mask_coverage(mask, r);
    EXPECT_EQ(cov, (std::vector<float>{1, 1, 0, 0, 1, 1, 0, 0}));
    mask.density = 0.5f;
    EXPECT_EQ(vector_mask_coverage(mask, r), (std::vector<float>{1, 1, 0.5, 0.5, 1, 1, 0.5, 0.5}));
    mask.density = -3;
    for (float v : vector_mask_coverage(mask, r)) EXPECT_EQ(v, 1.0f) << "negative density reveals everything";

    doc::VectorMask empty;
    empty.path.subpaths.push_back(doc::Subpath{});
    for (float v : vector_mask_coverage(empty, r)) EXPECT_EQ(v, 1.0f);
    empty.path.inverted = true;
    for (float v : vector_mask_coverage(empty, r)) EXPECT_EQ(v, 0.0f);
    empty.density = 0.25f;
    for (float v : vector_mask_coverage(empty, r)) EXPECT_EQ(v, 0.75f);

    std::vector<float> plane(3);
    EXPECT_THROW(mask_source_coverage_into(MaskSource{}, r, plane), lf::Panic);
}

}  // namespace
}  // namespace lf::vector
