#include "ops/select/distance_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <opencv2/imgproc.hpp>

#include "core/parallel.h"

namespace lf::ops::select {
namespace {

TEST(DistanceTransform, MatchesOpenCvPreciseL2) {
    const int w = 97, h = 61;
    std::mt19937 rng(7);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w * h), 0);
    for (int k = 0; k < 40; ++k) mask[rng() % mask.size()] = 1;
    const std::vector<float> ours = distance_transform(mask, w, h);
    // OpenCV measures the distance to the nearest zero pixel.
    cv::Mat src(h, w, CV_8U);
    for (int i = 0; i < w * h; ++i) src.data[i] = mask[static_cast<std::size_t>(i)] ? 0 : 255;
    cv::Mat dist;
    cv::distanceTransform(src, dist, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_NEAR(ours[static_cast<std::size_t>(y * w + x)], dist.at<float>(y, x), 1e-3) << x << "," << y;
}

TEST(DistanceTransform, EmptyAndFullMasks) {
    const std::vector<float> none = distance_transform(std::vector<std::uint8_t>(12, 0), 4, 3);
    for (float d : none) EXPECT_NEAR(d, 1e10f, 1e6f);
    for (float d : distance_transform(std::vector<std::uint8_t>(12, 1), 4, 3)) EXPECT_EQ(d, 0.0f);
}

TEST(ExpandMask, SinglePixelRamp) {
    const std::size_t w = 9, h = 9;
    std::vector<float> c(w * h, 0.0f);
    c[4 * w + 4] = 1;
    const std::vector<float> two = expand_mask(c, w, h, 2);
    EXPECT_EQ(two[4 * w + 6], 1.0f);                  // distance 2
    EXPECT_NEAR(two[5 * w + 6], 3.0f - std::sqrt(5.0f), 1e-6);  // √5: 0.764
    EXPECT_EQ(two[4 * w + 7], 0.0f);                  // distance 3
    const std::vector<float> one = expand_mask(c, w, h, 1);
    EXPECT_NEAR(one[5 * w + 5], 2.0f - std::sqrt(2.0f), 1e-6);  // stored as byte 149
    // Partial coverage above the ramp stays.
    c[4 * w + 0] = 0.3f;
    EXPECT_FLOAT_EQ(expand_mask(c, w, h, 2)[4 * w + 0], 0.3f);
    // Radius 0: hard pixels become 1, nothing else changes.
    std::vector<float> soft{0.6f, 0.2f, 0.0f};
    EXPECT_EQ(expand_mask(soft, 3, 1, 0), (std::vector<float>{1.0f, 0.2f, 0.0f}));
}

TEST(ContractAndBorder, SquareRings) {
    const std::size_t w = 20, h = 20;
    std::vector<float> c(w * h, 0.0f);
    for (std::size_t y = 5; y < 15; ++y)
        for (std::size_t x = 5; x < 15; ++x) c[y * w + x] = 1;
    const std::vector<float> in = contract_mask(c, w, h, 1);
    EXPECT_EQ(in[5 * w + 10], 0.0f);  // outer ring gone
    EXPECT_EQ(in[6 * w + 10], 1.0f);  // next ring stays
    const std::vector<float> b = border_mask(c, w, h, 4);
    for (std::size_t x : {3u, 4u, 5u, 6u}) EXPECT_EQ(b[10 * w + x], 1.0f) << x;
    for (std::size_t x : {2u, 7u, 10u}) EXPECT_EQ(b[10 * w + x], 0.0f) << x;
    // The canvas border does not count as unselected.
    EXPECT_EQ(contract_mask(std::vector<float>(16, 1.0f), 4, 4, 3), std::vector<float>(16, 1.0f));
    EXPECT_EQ(expand_mask(std::vector<float>(16, 0.0f), 4, 4, 3), std::vector<float>(16, 0.0f));
}

TEST(DistanceTransform, SameOnOneAndManyThreads) {
    const std::size_t w = 300, h = 200;
    std::vector<std::uint8_t> mask(w * h, 0);
    std::mt19937 rng(3);
    for (int k = 0; k < 100; ++k) mask[rng() % mask.size()] = 1;
    std::vector<float> a, b;
    core::with_thread_count(1, [&] { a = distance_transform(mask, w, h); });
    core::with_thread_count(16, [&] { b = distance_transform(mask, w, h); });
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace lf::ops::select
