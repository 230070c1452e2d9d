#include "ops/blur/separable_convolve.h"

#include <cstdio>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "core/parallel.h"
#include "ops/blur/blur_filters.h"
#include "ops/blur/box_engine.h"
#include "ops/filter/float_image_peer.h"

namespace lf::ops {
namespace {

using geom::Rect;
using testing_peer::from_mat;
using testing_peer::max_abs_diff;
using testing_peer::photo_like_image;
using testing_peer::to_mat;

TEST(GaussianTaps, MatchOpenCvKernel) {
    EXPECT_EQ(gaussian_taps(0.04f), std::vector<float>{1.0f});
    EXPECT_EQ(gaussian_taps(NAN), std::vector<float>{1.0f});
    EXPECT_EQ(gaussian_taps(4.0f).size(), 25u);
    EXPECT_EQ(gaussian_taps(1e9f).size(), 6001u);  // held at sigma 1000
    for (float sigma : {0.3f, 1.0f, 2.5f, 4.0f}) {
        const auto taps = gaussian_taps(sigma);
        const cv::Mat ref = cv::getGaussianKernel(static_cast<int>(taps.size()), sigma, CV_64F);
        for (std::size_t i = 0; i < taps.size(); ++i) EXPECT_NEAR(taps[i], ref.at<double>(int(i)), 1e-6) << sigma;
    }
}

// OpenCV's sepFilter2D with a zero border is the same convolution.
TEST(SeparableConvolve, MatchesOpenCvSepFilterWithZeroBorder) {
    const Rect r{-7, 3, 150, 100};
    const auto img = photo_like_image(r, 4, false);
    for (float sigma : {0.8f, 2.0f, 4.0f}) {
        const auto taps = gaussian_taps(sigma);
        cv::Mat k(1, int(taps.size()), CV_32F, const_cast<float*>(taps.data()));
        cv::Mat ref;
        cv::sepFilter2D(to_mat(img), ref, CV_32F, k, k, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
        EXPECT_LT(max_abs_diff(separable_convolve(img, r, taps, taps, false), from_mat(ref)), 1e-6f) << sigma;
    }
    // A target larger than the image: outside pixels are transparent black.
    FloatImage one{{1.0f}, {0, 0, 1, 1}, 1};
    const std::vector<float> h{0.25f, 0.5f, 0.25f};
    const std::vector<float> v{1.0f};
    EXPECT_EQ(separable_convolve(one, {-1, 0, 2, 1}, h, v, false), (std::vector<float>{0.25f, 0.5f, 0.25f}));
}

TEST(SeparableConvolve, AlphaWeightsColourAndClearsTransparentPixels) {
    // Two pixels: opaque red-ish and transparent with junk colour.
    FloatImage img{{0.8f, 1.0f, 0.1f, 0.0f}, {0, 0, 2, 1}, 2};
    const std::vector<float> h{0.5f, 0.5f, 0.0f};
    const std::vector<float> v{1.0f};
    const auto out = separable_convolve(img, img.rect, h, v, true);
    // Pixel 0 mixes the left outside (alpha 0) and itself: colour stays 0.8.
    EXPECT_FLOAT_EQ(out[0], 0.8f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    // Pixel 1 mixes pixel 0 and itself: only pixel 0's colour counts.
    EXPECT_FLOAT_EQ(out[2], 0.8f);
    // A fully transparent neighbourhood gives colour 0.
    FloatImage clear{{0.6f, 0.0f}, {0, 0, 1, 1}, 2};
    EXPECT_EQ(separable_convolve(clear, clear.rect, h, v, true), (std::vector<float>{0.0f, 0.0f}));
}

TEST(BlurFilters, RadiusRules) {
    const auto img = photo_like_image({0, 0, 40, 30}, 3, false);
    const auto crop = crop_float_image(img, {5, 5, 35, 25});
    // Radius 0, negative, NaN and below 0.05 leave the pixels unchanged.
    for (float r : {0.0f, -2.0f, NAN, 0.04f}) {
        EXPECT_EQ(gaussian_blur(img, {5, 5, 35, 25}, false, r), crop) << r;
        EXPECT_EQ(box_blur(img, {5, 5, 35, 25}, false, r), crop) << r;
    }
    // Box 4.4 is nine uniform exact taps (outside reads 0).
    const std::vector<float> nine(9, 1.0f / 9.0f);
    EXPECT_EQ(box_blur(img, img.rect, false, 4.4f), separable_convolve(img, img.rect, nine, nine, false));
    // Box 4.5 is one box of 11 (edges replicate).
    const std::uint32_t eleven[] = {11};
    EXPECT_EQ(box_blur(img, img.rect, false, 4.5f), box_blur_float_image(img, img.rect, false, eleven));
}

// The three boxes stand in for the exact Gaussian above sigma 4: how far apart
// are they in the interior (where the boundary rules do not matter)?
TEST(BlurFilters, ThreeBoxesStayCloseToExactTaps) {
    const Rect r{0, 0, 200, 200};
    const auto img = photo_like_image(r, 1, false);
    const Rect inner{80, 80, 120, 120};
    for (float sigma : {4.01f, 8.0f, 20.0f}) {
        const auto taps = gaussian_taps(sigma);
        const auto exact = separable_convolve(img, inner, taps, taps, false);
        const auto boxes = gaussian_blur(img, inner, false, sigma);
        const float diff = max_abs_diff(exact, boxes);
        RecordProperty("max_diff_sigma_" + std::to_string(int(sigma * 100)), std::to_string(diff));
        std::printf("three boxes vs exact taps, sigma %.2f: largest difference %.5f\n", double(sigma), double(diff));
        EXPECT_LT(diff, 0.03f) << sigma;
    }
}

TEST(SeparableConvolve, SameResultOnOneAndSixteenThreads) {
    const auto img = photo_like_image({0, 0, 200, 300}, 4, true);
    const auto taps = gaussian_taps(2.0f);
    std::vector<float> one;
    std::vector<float> many;
    core::with_thread_count(1, [&] { one = separable_convolve(img, img.rect, taps, taps, true); });
    core::with_thread_count(16, [&] { many = separable_convolve(img, img.rect, taps, taps, true); });
    EXPECT_EQ(one, many);
}

}  // namespace
}  // namespace lf::ops
