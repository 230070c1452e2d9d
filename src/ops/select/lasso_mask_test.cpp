#include "ops/select/lasso_mask.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace lf::ops::select {
namespace {

float at(const std::vector<float>& c, std::size_t w, std::size_t x, std::size_t y) { return c[y * w + x]; }

TEST(LassoMask, AxisAlignedSquareFillsExactlyWithOrWithoutAntiAlias) {
    const std::vector<LassoPoint> sq{{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    for (bool aa : {true, false}) {
        const std::vector<float> c = lasso_mask(sq, {0, 0, 30, 30}, aa);
        for (std::size_t y = 0; y < 30; ++y)
            for (std::size_t x = 0; x < 30; ++x) {
                const bool in = x >= 10 && x < 20 && y >= 10 && y < 20;
                ASSERT_EQ(at(c, 30, x, y), in ? 1.0f : 0.0f) << x << "," << y << " aa " << aa;
            }
    }
}

TEST(LassoMask, HalfPixelEdges) {
    const std::vector<LassoPoint> sq{{10.5f, 10}, {20.5f, 10}, {20.5f, 20}, {10.5f, 20}};
    const std::vector<float> aa = lasso_mask(sq, {0, 0, 30, 30}, true);
    EXPECT_FLOAT_EQ(at(aa, 30, 10, 15), 0.5f);
    EXPECT_FLOAT_EQ(at(aa, 30, 20, 15), 0.5f);
    const std::vector<float> hard = lasso_mask(sq, {0, 0, 30, 30}, false);
    EXPECT_EQ(at(hard, 30, 10, 15), 1.0f);
    EXPECT_EQ(at(hard, 30, 20, 15), 0.0f);
}

TEST(LassoMask, EvenOddFigures) {
    // Figure eight: two lobes crossing at (10, 10); both filled.
    const std::vector<LassoPoint> eight{{0, 0}, {20, 20}, {20, 0}, {0, 20}};
    const std::vector<float> e = lasso_mask(eight, {0, 0, 20, 20}, false);
    EXPECT_EQ(at(e, 20, 10, 3), 0.0f);  // above the crossing, between the lobes' edges: outside
    EXPECT_EQ(at(e, 20, 2, 10), 1.0f);  // left lobe
    EXPECT_EQ(at(e, 20, 17, 10), 1.0f);  // right lobe
    // Pentagram: the centre is enclosed twice and stays empty; a point is filled.
    const std::vector<LassoPoint> star{{50, 0}, {79.4f, 90.5f}, {2.4f, 34.5f}, {97.6f, 34.5f}, {20.6f, 90.5f}};
    const std::vector<float> s = lasso_mask(star, {0, 0, 100, 100}, false);
    EXPECT_EQ(at(s, 100, 50, 50), 0.0f);
    EXPECT_EQ(at(s, 100, 50, 10), 1.0f);
    // Fewer than three points and collinear points select nothing.
    EXPECT_EQ(lasso_mask(std::vector<LassoPoint>{{0, 0}, {5, 5}}, {0, 0, 4, 4}, true), std::vector<float>(16, 0.0f));
    EXPECT_EQ(lasso_mask(std::vector<LassoPoint>{{0, 0}, {2, 2}, {4, 4}}, {0, 0, 4, 4}, true),
              std::vector<float>(16, 0.0f));
}

TEST(LassoMask, SubRectangleEqualsTheWholeCanvas) {
    const std::vector<LassoPoint> tri{{-5.3f, 2.7f}, {33.1f, 9.4f}, {12.6f, 41.9f}};
    const geom::Rect canvas{0, 0, 40, 40};
    const geom::Rect box = lasso_bounds(tri, canvas);
    EXPECT_EQ(box, (geom::Rect{0, 2, 34, 40}));
    for (bool aa : {true, false}) {
        const std::vector<float> whole = lasso_mask(tri, canvas, aa);
        const std::vector<float> part = lasso_mask(tri, box, aa);
        for (std::int32_t y = 0; y < 40; ++y)
            for (std::int32_t x = 0; x < 40; ++x) {
                const float want = whole[static_cast<std::size_t>(y * 40 + x)];
                const float got = box.contains(x, y) ? part[static_cast<std::size_t>((y - box.y0) * box.width() + (x - box.x0))] : 0.0f;
                ASSERT_EQ(got, want) << x << "," << y;
            }
    }
}

TEST(LassoMask, HugeCoordinatesAreClipped) {
    const std::vector<LassoPoint> big{{-FLT_MAX, -FLT_MAX}, {FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX}, {-FLT_MAX, FLT_MAX}};
    const std::vector<float> c = lasso_mask(big, {0, 0, 3, 3}, true);
    ASSERT_EQ(c.size(), 9u);
    for (float v : c) EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
}

}  // namespace
}  // namespace lf::ops::select
