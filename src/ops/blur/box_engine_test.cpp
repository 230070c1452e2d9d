#include "ops/blur/box_engine.h"

#include <atomic>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "core/parallel.h"
#include "ops/filter/float_image_peer.h"

namespace lf::ops {
namespace {

using geom::Rect;
using testing_peer::from_mat;
using testing_peer::max_abs_diff;
using testing_peer::photo_like_image;
using testing_peer::to_mat;

TEST(BlurBoxPlan, ChoosesBoxesOnlyForLargeRadii) {
    struct Case {
        std::uint8_t mode;
        float radius;
        std::optional<std::vector<std::uint32_t>> widths;
    };
    const Case cases[] = {
        {0, 4.0f, std::nullopt},          // exact taps up to sigma 4
        {0, 4.01f, std::vector<std::uint32_t>{7, 9, 9}},
        {0, 5.0f, std::vector<std::uint32_t>{9, 9, 11}},
        {1, 4.4f, std::nullopt},          // rounds to 4: uniform taps
        {1, 4.5f, std::vector<std::uint32_t>{11}},
        {1, -3.0f, std::nullopt},
        {0, NAN, std::nullopt},
        {1, NAN, std::nullopt},
        {1, 1e30f, std::vector<std::uint32_t>{4001}},  // held at the Box Blur maximum of 2000
        {2, 50.0f, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blur_box_plan(c.mode, c.radius), c.widths) << int(c.mode) << " " << c.radius;
    }
    // Sigma 1000 and anything above it plan the same three boxes.
    EXPECT_EQ(blur_box_plan(0, 1000.0f), blur_box_plan(0, INFINITY));
}

TEST(BoxMeanRun, SlidesTheWindowForEveryElementWidth) {
    // Element widths 1..5 use their own loops, wider ones the general loop; all
    // must give the per-lane sliding mean.
    for (std::size_t e : {1u, 2u, 3u, 4u, 5u, 7u, 130u}) {
        std::vector<float> src(12 * e);
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<float>((i * 7) % 11);
        std::vector<float> dst(8 * e);
        box_mean_run(src, dst, e, 2);
        for (std::size_t i = 0; i < 8; ++i) {
            for (std::size_t l = 0; l < e; ++l) {
                float sum = 0;
                for (std::size_t k = 0; k < 5; ++k) sum += src[(i + k) * e + l];
                EXPECT_NEAR(dst[i * e + l], sum / 5.0f, 1e-5f) << e;
            }
        }
    }
    std::vector<float> src(5);
    std::vector<float> dst(2);
    EXPECT_THROW(box_mean_run(src, dst, 1, 2), Panic);  // needs 6 elements
}

// The engine replicates the bounds' outermost pixels: OpenCV's blur with a
// replicated border is the same arithmetic.
TEST(BoxBlurBands, MatchesOpenCvBoxFilterWithReplicatedBorder) {
    const Rect r{-20, 5, 110, 91};
    const auto img = photo_like_image(r, 4, false);
    for (const auto& widths : {std::vector<std::uint32_t>{11}, std::vector<std::uint32_t>{9, 9, 11},
                               std::vector<std::uint32_t>{301}}) {
        cv::Mat ref = to_mat(img);
        for (std::uint32_t w : widths) {
            cv::Mat next;
            cv::blur(ref, next, cv::Size(int(w), int(w)), cv::Point(-1, -1), cv::BORDER_REPLICATE);
            ref = next;
        }
        // One box replicates exactly as OpenCV does; several boxes replicate the
        // source once (OpenCV pads every intermediate), so compare them where
        // no box reaches the border.
        std::int32_t reach = 0;
        for (std::uint32_t w : widths) reach += std::int32_t(w >> 1);
        if (widths.size() == 1) {
            EXPECT_LT(max_abs_diff(box_blur_float_image(img, r, false, widths), from_mat(ref)), 2e-5f);
        }
        const Rect inner{std::max(30, r.x0 + reach), std::max(40, r.y0 + reach), std::min(50, r.x1 - reach),
                         std::min(47, r.y1 - reach)};
        const auto part = box_blur_float_image(img, inner, false, widths);
        std::vector<float> expect;
        for (std::int32_t y = inner.y0; y < inner.y1; ++y) {
            if (inner.is_empty()) break;
            const float* row = ref.ptr<float>(y - r.y0) + std::size_t(inner.x0 - r.x0) * 4;
            expect.insert(expect.end(), row, row + inner.width() * 4);
        }
        EXPECT_LT(max_abs_diff(part, expect), 2e-5f);
    }
}

TEST(BoxBlurBands, BandsFollowTheSixtyFourColumnGrid) {
    const Rect r{-100, 0, 200, 3};
    const auto img = photo_like_image(r, 1, false);
    const RowReader reader = [&](std::int32_t y, std::int32_t x0, std::int32_t x1, std::span<float> out) {
        std::copy_n(img.data.data() + img.index(x0, y), x1 - x0, out.begin());
    };
    const std::uint32_t widths[] = {11};
    auto bands = box_blur_bands(r, reader, {-70, 0, 70, 3}, 1, false, widths, [] { return false; });
    ASSERT_TRUE(bands);
    std::vector<Rect> rects;
    for (const auto& b : *bands) rects.push_back(b.rect);
    EXPECT_THAT(rects, testing::ElementsAre(Rect{-70, 0, -64, 3}, Rect{-64, 0, 0, 3}, Rect{0, 0, 64, 3},
                                            Rect{64, 0, 70, 3}));
}

TEST(BoxBlurBands, EdgeCases) {
    // A transparent neighbourhood gives colour 0 and alpha 0.
    FloatImage clear{std::vector<float>(20 * 20 * 4, 0.0f), {0, 0, 20, 20}, 4};
    for (std::size_t i = 0; i < clear.data.size(); i += 4) clear.data[i] = 0.7f;  // colour under alpha 0
    const std::uint32_t three[] = {9, 9, 11};
    for (float v : box_blur_float_image(clear, clear.rect, true, three)) EXPECT_EQ(v, 0.0f);

    // A target whose reach misses the bounds is all zeros.
    const auto img = photo_like_image({0, 0, 10, 10}, 2, false);
    const auto far = box_blur_float_image(img, {500, 500, 503, 502}, false, three);
    EXPECT_EQ(far, std::vector<float>(3 * 2 * 2, 0.0f));

    // A reach far beyond a tiny image replicates by index, not by copies: a
    // constant image stays constant.
    FloatImage flat{std::vector<float>(3 * 3, 0.25f), {0, 0, 3, 3}, 1};
    const std::uint32_t huge[] = {4001};
    for (float v : box_blur_float_image(flat, flat.rect, false, huge)) EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST(BoxBlurBands, CancelledPassReturnsNone) {
    const auto img = photo_like_image({0, 0, 300, 200}, 4, true);
    const RowReader reader = [&](std::int32_t y, std::int32_t x0, std::int32_t x1, std::span<float> out) {
        std::copy_n(img.data.data() + img.index(x0, y), std::size_t(x1 - x0) * 4, out.begin());
    };
    const std::uint32_t widths[] = {21};
    for (int cancel_after : {0, 50, 202, 205}) {  // rows, bands, the final check (200 rows, 5 bands)
        std::atomic<int> asked{0};
        const auto bands = box_blur_bands(img.rect, reader, img.rect, 4, true, widths,
                                          [&] { return asked.fetch_add(1) >= cancel_after; });
        EXPECT_FALSE(bands) << cancel_after;
    }
}

TEST(BoxBlurBands, SameResultOnOneAndSixteenThreads) {
    const auto img = photo_like_image({0, 0, 333, 150}, 4, true);
    const std::uint32_t widths[] = {15, 15, 17};
    std::vector<float> one;
    std::vector<float> many;
    core::with_thread_count(1, [&] { one = box_blur_float_image(img, img.rect, true, widths); });
    core::with_thread_count(16, [&] { many = box_blur_float_image(img, img.rect, true, widths); });
    EXPECT_EQ(one, many);
}

}  // namespace
}  // namespace lf::ops
