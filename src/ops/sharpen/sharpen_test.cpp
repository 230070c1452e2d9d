#include "ops/sharpen/sharpen.h"

#include <cmath>
#include <cstdio>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "core/parallel.h"
#include "ops/blur/separable_convolve.h"
#include "ops/filter/float_image_peer.h"

namespace lf::ops {
namespace {

using geom::Rect;
using testing_peer::from_mat;
using testing_peer::max_abs_diff;
using testing_peer::photo_like_image;
using testing_peer::to_mat;

// Unsharp Mask and High Pass through OpenCV: the same Gaussian with a zero
// border, then the same per-sample formula.
TEST(Sharpen, MatchesOpenCvGaussianDifference) {
    const Rect r{0, 0, 120, 90};
    const auto img = photo_like_image(r, 3, false);
    for (float radius : {0.7f, 2.0f, 4.0f}) {
        const auto taps = gaussian_taps(radius);
        cv::Mat k(1, int(taps.size()), CV_32F, const_cast<float*>(taps.data()));
        cv::Mat blurred;
        cv::Mat src = to_mat(img);
        cv::sepFilter2D(src, blurred, CV_32F, k, k, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
        cv::Mat usm = src + 1.5f * (src - blurred);
        cv::Mat hp = (src - blurred) + cv::Scalar::all(0.5);
        EXPECT_LT(max_abs_diff(unsharp_mask(img, r, false, 150.0f, radius, 0.0f), from_mat(usm)), 2e-6f) << radius;
        EXPECT_LT(max_abs_diff(high_pass(img, r, false, radius), from_mat(hp)), 2e-6f) << radius;
    }
}

TEST(Sharpen, ParameterEdges) {
    const Rect r{0, 0, 30, 20};
    const auto img = photo_like_image(r, 4, true);
    const auto crop = crop_float_image(img, r);
    // A radius below 0.05 (or NaN) blurs nothing.
    for (float radius : {0.04f, 0.0f, NAN}) {
        EXPECT_EQ(unsharp_mask(img, r, true, 200.0f, radius, 0.0f), crop);
        EXPECT_EQ(smart_sharpen(img, r, true, 200.0f, radius, 50.0f), crop);
        const auto hp = high_pass(img, r, true, radius);
        for (std::size_t i = 0; i < hp.size(); i += 4) {
            if (crop[i + 3] > 0.0f) {
                EXPECT_THAT(std::vector<float>(hp.begin() + i, hp.begin() + i + 3), testing::Each(0.5f));
            }
        }
    }
    EXPECT_EQ(unsharp_mask(img, r, true, NAN, 3.0f, 0.0f), crop);

    // Threshold 255 changes only samples a whole level range away from the blur: none here.
    EXPECT_EQ(unsharp_mask(img, r, true, 100.0f, 2.0f, 255.0f), crop);
    // Threshold 0 sharpens every colour sample of a visible pixel.
    const auto all = unsharp_mask(img, r, true, 100.0f, 2.0f, 0.0f);
    const auto blurred = sharpen_blurred_copy(img, r, true, 2.0f);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool is_alpha = i % 4 == 3;
        const bool clear = crop[i - i % 4 + 3] <= 0.0f;
        if (is_alpha || clear) {
            EXPECT_EQ(all[i], crop[i]);  // alpha and transparent pixels stay
        } else {
            EXPECT_FLOAT_EQ(all[i], crop[i] + (crop[i] - blurred[i]));
        }
    }
    // Smart Sharpen without noise reduction is Unsharp Mask with threshold 0.
    EXPECT_EQ(smart_sharpen(img, r, true, 100.0f, 2.0f, 0.0f), all);
}

// Above sigma 4 the blurred copy comes from three boxes; how far is Unsharp
// Mask from the exact-tap version in the interior of a photo-like image?
TEST(Sharpen, LargeRadiiUseTheBoxRoute) {
    const Rect r{0, 0, 240, 240};
    const auto img = photo_like_image(r, 1, false);
    const Rect inner{100, 100, 140, 140};
    for (float radius : {4.01f, 10.0f, 25.0f}) {
        const auto taps = gaussian_taps(radius);
        const auto exact_blur = separable_convolve(img, inner, taps, taps, false);
        auto crop = crop_float_image(img, inner);
        for (std::size_t i = 0; i < crop.size(); ++i) crop[i] += crop[i] - exact_blur[i];
        const float diff = max_abs_diff(unsharp_mask(img, inner, false, 100.0f, radius, 0.0f), crop);
        std::printf("unsharp mask, three boxes vs exact taps at radius %.2f: largest difference %.5f\n",
                    double(radius), double(diff));
        EXPECT_LT(diff, 0.03f);
    }
    // Radius 1000 is allowed and stays cheap: a constant image is unchanged.
    FloatImage flat{std::vector<float>(50 * 40, 0.4f), {0, 0, 50, 40}, 1};
    // (f32 running sums over a 2001-wide window drift by a few 1e-5.)
    for (float v : high_pass(flat, flat.rect, false, 1e6f)) EXPECT_NEAR(v, 0.5f, 1e-4f);
}

TEST(Sharpen, SameResultOnOneAndSixteenThreads) {
    const auto img = photo_like_image({0, 0, 150, 130}, 4, true);
    std::vector<float> one;
    std::vector<float> many;
    core::with_thread_count(1, [&] { one = unsharp_mask(img, img.rect, true, 80.0f, 12.0f, 2.0f); });
    core::with_thread_count(16, [&] { many = unsharp_mask(img, img.rect, true, 80.0f, 12.0f, 2.0f); });
    EXPECT_EQ(one, many);
}

}  // namespace
}  // namespace lf::ops
