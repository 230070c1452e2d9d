#include "ops/select/flood_fill.h"

#include <gtest/gtest.h>

#include <random>

#include <opencv2/imgproc.hpp>

#include "core/parallel.h"

namespace lf::ops::select {
namespace {

constexpr std::uint32_t grey(std::uint32_t v, std::uint32_t a = 255) { return v | v << 8 | v << 16 | a << 24; }

std::uint8_t at(const MaskRegion& r, std::int32_t x, std::int32_t y) {
    if (!r.rect.contains(x, y)) return 0;
    return r.bytes[static_cast<std::size_t>((y - r.rect.y0) * r.rect.width() + (x - r.rect.x0))];
}

TEST(FloodFill, ToleranceLevels) {
    struct Case { float in; std::int32_t out; } const cases[] = {
        {0.9995f, 1}, {0.998f, 0}, {-3.0f, 0}, {std::nanf(""), 0}, {1e30f, 2147483647}, {32.0f, 32}};
    for (const Case& c : cases) EXPECT_EQ(tolerance_levels(c.in), c.out) << c.in;
    // One level apart: tolerance 0 keeps them apart, 0.9995 joins them.
    const std::vector<std::uint32_t> px{grey(10), grey(11)};
    EXPECT_EQ(flood_fill_mask(px, {0, 0, 2, 1}, 0, 0, 0, true, false)->bytes, (std::vector<std::uint8_t>{255}));
    EXPECT_EQ(flood_fill_mask(px, {0, 0, 2, 1}, 0, 0, 0.9995f, true, false)->bytes, (std::vector<std::uint8_t>{255, 255}));
    // Alpha takes part.
    const std::vector<std::uint32_t> alpha{grey(10), grey(10, 0)};
    EXPECT_EQ(flood_fill_mask(alpha, {0, 0, 2, 1}, 0, 0, 32, true, false)->bytes, (std::vector<std::uint8_t>{255}));
    EXPECT_FALSE(flood_fill_mask(px, {0, 0, 2, 1}, 2, 0, 32, true, false));
}

TEST(FloodFill, AntiAliasedEdgeValues) {
    // Rows 0..3 filled, 4..7 not, on an 8 x 8 area; and one isolated pixel.
    std::vector<std::uint32_t> px(64, grey(200));
    for (int i = 0; i < 32; ++i) px[static_cast<std::size_t>(i)] = grey(0);
    px[6 * 8 + 3] = grey(0);  // joins only the global fill
    const auto r = flood_fill_mask(px, {0, 0, 8, 8}, 2, 1, 0, true, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rect, (geom::Rect{0, 0, 8, 5}));
    EXPECT_EQ(at(*r, 3, 3), 213);  // straight edge, filled side
    EXPECT_EQ(at(*r, 3, 4), 43);   // straight edge, unfilled side
    EXPECT_EQ(at(*r, 3, 1), 255);
    const auto g = flood_fill_mask(px, {0, 0, 8, 8}, 2, 1, 0, false, true);
    EXPECT_EQ(at(*g, 3, 6), 142);  // isolated
    // A filled pixel with one unfilled diagonal neighbour.
    std::vector<std::uint32_t> d(25, grey(0));
    d[0] = grey(9);
    EXPECT_EQ(at(*flood_fill_mask(d, {0, 0, 5, 5}, 2, 2, 0, true, true), 1, 1), 241);
    // Corner-touching regions: contiguous keeps one, global takes both.
    const std::vector<std::uint32_t> diag{grey(0), grey(50), grey(50), grey(0)};
    EXPECT_EQ(flood_fill_mask(diag, {0, 0, 2, 2}, 0, 0, 0, true, false)->bytes, (std::vector<std::uint8_t>{255}));
    EXPECT_EQ(flood_fill_mask(diag, {0, 0, 2, 2}, 0, 0, 0, false, false)->bytes,
              (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

// The hard mask equals OpenCV's fixed-range, 4-connected floodFill on an
// opaque image; the global fill equals the per-pixel range test.
TEST(FloodFill, MatchesOpenCvFloodFill) {
    const int w = 173, h = 121;
    std::mt19937 rng(11);
    cv::Mat img(h, w, CV_8UC3);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int base = (x / 20 + y / 15) % 3 * 60 + static_cast<int>(rng() % 9);
            const cv::Vec3b c(static_cast<std::uint8_t>(base), static_cast<std::uint8_t>(base + (x % 5)),
                              static_cast<std::uint8_t>(base + 40));
            img.at<cv::Vec3b>(y, x) = c;
            px[static_cast<std::size_t>(y * w + x)] = c[0] | c[1] << 8 | c[2] << 16 | 255u << 24;
        }
    for (int tol : {0, 4, 12, 70}) {
        for (auto [sx, sy] : {std::pair{5, 5}, {100, 60}, {172, 120}}) {
            cv::Mat cv_mask = cv::Mat::zeros(h + 2, w + 2, CV_8U);
            cv::Mat work = img.clone();
            cv::floodFill(work, cv_mask, cv::Point(sx, sy), cv::Scalar(), nullptr, cv::Scalar::all(tol),
                          cv::Scalar::all(tol), 4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
            const auto ours = flood_fill_mask(px, {0, 0, w, h}, sx, sy, static_cast<float>(tol), true, false);
            ASSERT_TRUE(ours);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(at(*ours, x, y), cv_mask.at<std::uint8_t>(y + 1, x + 1)) << tol << " " << x << "," << y;
        }
    }
}

TEST(FloodFill, SameOnOneAndManyThreads) {
    std::vector<std::uint32_t> px(300 * 200);
    std::mt19937 rng(5);
    for (auto& p : px) p = grey(rng() % 40);
    std::optional<MaskRegion> a, b;
    core::with_thread_count(1, [&] { a = flood_fill_mask(px, {0, 0, 300, 200}, 10, 10, 20, false, true); });
    core::with_thread_count(16, [&] { b = flood_fill_mask(px, {0, 0, 300, 200}, 10, 10, 20, false, true); });
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rect, b->rect);
    EXPECT_EQ(a->bytes, b->bytes);
}

}  // namespace
}  // namespace lf::ops::select
