#include "compose/fx_distance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "compose/fx_ops.h"

namespace lf::compose::effects {
namespace {

Map dot_map(std::size_t w, std::size_t h, std::size_t x, std::size_t y, float v = 1.0f) {
    Map m(w, h);
    m.at(x, y) = v;
    return m;
}

TEST(DistanceTransform1d, MatchesBruteForce) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0.0f, 50.0f);
    for (std::size_t n : {1u, 2u, 7u, 64u}) {
        std::vector<float> f(n);
        for (float& v : f) v = rng() % 3 == 0 ? u(rng) : FAR_VALUE;
        std::vector<float> d(n), z(n + 1);
        std::vector<std::uint32_t> near(n), v(n);
        distance_transform_1d(f, d, near, v, z);
        for (std::size_t q = 0; q < n; ++q) {
            float best = FAR_VALUE * 2;
            for (std::size_t p = 0; p < n; ++p) {
                const float dq = static_cast<float>(q) - static_cast<float>(p);
                best = std::min(best, dq * dq + f[p]);
            }
            EXPECT_NEAR(d[q], best, best * 1e-6f + 1e-3f) << n << " " << q;
            const float dq = static_cast<float>(q) - static_cast<float>(near[q]);
            EXPECT_NEAR(dq * dq + f[near[q]], d[q], d[q] * 1e-6f + 1e-3f);
        }
    }
}

TEST(ExactDistance, EuclideanWithTheNearestSeed) {
    const std::size_t w = 41, h = 29;
    std::mt19937 rng(11);
    std::vector<std::uint8_t> seeds(w * h, 0);
    for (int i = 0; i < 15; ++i) seeds[rng() % seeds.size()] = 1;
    const DistanceResult r = exact_distance(seeds, w, h);
    for (std::size_t i = 0; i < w * h; ++i) {
        double best = 1e300;
        for (std::size_t s = 0; s < w * h; ++s)
            if (seeds[s]) best = std::min(best, std::hypot(double(i % w) - double(s % w), double(i / w) - double(s / w)));
        ASSERT_NEAR(r.distance[i], best, 1e-4) << i;
        const std::size_t s = r.nearest[i];
        ASSERT_TRUE(seeds[s]) << i;
        ASSERT_NEAR(std::hypot(double(i % w) - double(s % w), double(i / w) - double(s / w)), best, 1e-4);
    }
    const DistanceResult none = exact_distance(std::vector<std::uint8_t>(12, 0), 4, 3);
    for (float d : none.distance) EXPECT_NEAR(d, 1e10f, 1e4f);
    EXPECT_TRUE(exact_distance({}, 0, 5).distance.empty());
}

TEST(FastOutside, AroundOnePixel) {
    const Map f = outside_distance(dot_map(7, 7, 3, 3), true);
    EXPECT_EQ(f.at(3, 3), -0.5f);
    EXPECT_FLOAT_EQ(f.at(4, 3), 0.5f);
    EXPECT_FLOAT_EQ(f.at(3, 2), 0.5f);
    EXPECT_FLOAT_EQ(f.at(4, 4), 0.9142135f);
    EXPECT_FLOAT_EQ(f.at(2, 2), 0.9142135f);
    EXPECT_FLOAT_EQ(f.at(5, 4), 1.736068f);
    EXPECT_FLOAT_EQ(f.at(2, 5), 1.736068f);
    EXPECT_EQ(distance_field(DistanceKind::OutsideFast, dot_map(7, 7, 3, 3)), f);
}

TEST(DistanceFields, FullAndEmptyMaps) {
    const Map full(6, 4, 1.0f), empty(6, 4, 0.0f);
    for (float v : inside_distance(full, true).values) EXPECT_GT(v, 1e19f);
    for (DistanceKind k : {DistanceKind::OutsidePrecise, DistanceKind::OutsideRefined, DistanceKind::OutsideFast})
        for (float v : distance_field(k, full).values) EXPECT_EQ(v, -0.5f);
    for (DistanceKind k : {DistanceKind::InsidePrecise, DistanceKind::InsideFast})
        for (float v : distance_field(k, empty).values) EXPECT_EQ(v, -0.5f);
    for (float v : outside_distance(empty, false).values) EXPECT_NEAR(v, 1e10f, 1e4f);
    EXPECT_TRUE(distance_field(DistanceKind::InsidePrecise, Map(0, 3)).values.empty());
    // Kind 4 is the fast outside field of the inverted map.
    const Map inv = distance_field(DistanceKind::OutsideFastInverted, dot_map(5, 5, 2, 2, 0.0f));
    EXPECT_EQ(inv, outside_distance(Map(5, 5, 1.0f), true));
}

TEST(DistanceFields, PartlyCoveredPixels) {
    // A 5 x 5 full square with one partly covered pixel (0.3) on its edge.
    Map m(9, 9);
    for (std::size_t y = 2; y < 7; ++y)
        for (std::size_t x = 2; x < 7; ++x) m.at(x, y) = 1.0f;
    m.at(4, 2) = 0.3f;
    const Map precise = inside_distance(m, false);
    EXPECT_FLOAT_EQ(precise.at(4, 2), 1.0f - 0.5f);  // the uncovered (4, 1) is one pixel away
    const Map fast = inside_distance(m, true);
    EXPECT_FLOAT_EQ(fast.at(4, 2), normalize_local_max(m).at(4, 2) - 0.5f);
    EXPECT_FLOAT_EQ(normalize_local_max(m).at(4, 2), 0.3f);  // its neighbourhood peaks at 1
    // A faint edge counts as further away.
    const Map out = outside_distance(m, false);
    EXPECT_FLOAT_EQ(out.at(4, 1), 1.0f - 0.5f + (1.0f - 0.3f));
    EXPECT_FLOAT_EQ(out.at(3, 1), 1.0f - 0.5f);
}

TEST(NormalizeLocalMax, SoftShapesBecomeFull) {
    Map m(4, 1, std::vector<float>{0.0f, 0.2f, 0.4f, 0.001f});
    const Map n = normalize_local_max(m);
    EXPECT_FLOAT_EQ(n.values[1], 0.5f);
    EXPECT_FLOAT_EQ(n.values[2], 1.0f);
    EXPECT_EQ(n.values[3], 0.001f);  // not covered: kept
}

TEST(Refinement, MovesAtMostOnePixelAndLeavesCornersAlone) {
    // An anti-aliased disc.
    const std::size_t w = 48;
    Map disc(w, w);
    for (std::size_t y = 0; y < w; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const double r = std::hypot(double(x) - 23.3, double(y) - 24.1);
            disc.at(x, y) = static_cast<float>(std::clamp(12.5 - r, 0.0, 1.0));
        }
    const Map refined = outside_distance_refined(disc);
    const DistanceResult e = exact_distance(
        [&] {
            std::vector<std::uint8_t> s(w * w);
            for (std::size_t i = 0; i < s.size(); ++i) s[i] = disc.values[i] > INSIDE_EPS;
            return s;
        }(),
        w, w);
    bool moved = false;
    for (std::size_t i = 0; i < w * w; ++i) {
        if (disc.values[i] > INSIDE_EPS) continue;
        const float plain = e.distance[i] - (std::min(disc.values[e.nearest[i]], 1.0f) - 0.5f);
        ASSERT_LE(std::fabs(refined.values[i] - plain), 1.0f + 1e-5f) << i;
        moved |= std::fabs(refined.values[i] - plain) > 1e-3f;
    }
    EXPECT_TRUE(moved);

    // The outer corner of a square: its edge pixel's neighbours disagree by 45
    // degrees, so the distance diagonally off the corner is not refined.
    Map sq(12, 12);
    for (std::size_t y = 3; y < 9; ++y)
        for (std::size_t x = 3; x < 9; ++x) sq.at(x, y) = 1.0f;
    EXPECT_FLOAT_EQ(refine_edge_distance(sq, 10, 10, 8, 8, std::sqrt(8.0f), -1.0f, 0.5f), std::sqrt(8.0f) - 0.5f);
}

}  // namespace
}  // namespace lf::compose::effects
