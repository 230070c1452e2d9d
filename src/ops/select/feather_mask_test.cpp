#include "ops/select/feather_mask.h"

#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "ops/select/selection_blur.h"
#include "ops/select/smooth_mask.h"

namespace lf::ops::select {
namespace {

TEST(SelectionBlurKernel, SevenTapsOfSigmaOne) {
    const auto k = selection_blur_kernel(1.0, 3, 10);
    const auto* taps = std::get_if<BlurTaps>(&k);
    ASSERT_TRUE(taps);
    const float want[7] = {0.00443f, 0.05401f, 0.24204f, 0.39905f, 0.24204f, 0.05401f, 0.00443f};
    ASSERT_EQ(taps->weights.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(taps->weights[static_cast<std::size_t>(i)], want[i], 1e-5) << i;
    // r = 0 is the identity; a one-sample line is multiplied by 1/Y.
    EXPECT_EQ(std::get<BlurTaps>(selection_blur_kernel(1.0, 0, 10)).weights, std::vector<float>{1.0f});
    EXPECT_NEAR(std::get<BlurTaps>(selection_blur_kernel(1.0, 3, 1)).weights[0], 1.0 / 2.50595, 1e-5);
    EXPECT_TRUE(std::holds_alternative<BlurTaps>(selection_blur_kernel(4.0, 12, 100)));
    EXPECT_TRUE(std::holds_alternative<BlurCosineSeries>(selection_blur_kernel(5.0, 15, 100)));
}

// Our feather against OpenCV's separable Gaussian (zero border) of the same
// weights: the taps within 1e-6, the cosine series within 1/255.
TEST(FeatherMask, MatchesOpenCvSeparableGaussian) {
    const int w = 120, h = 90;
    std::vector<float> cov(static_cast<std::size_t>(w * h), 0.0f);
    for (int y = 30; y < 60; ++y)
        for (int x = 40; x < 85; ++x) cov[static_cast<std::size_t>(y * w + x)] = (x + y) % 7 == 0 ? 0.5f : 1.0f;
    for (float radius : {2.0f, 8.0f, 20.0f}) {
        const double sigma = radius * 0.5;
        const int m = static_cast<int>(std::ceil(3 * sigma));
        double y = 1;
        for (int k = 1; k <= m; ++k) y += 2 * std::exp(-k * k / (2 * sigma * sigma));
        cv::Mat kernel(2 * m + 1, 1, CV_32F);
        for (int i = 0; i <= 2 * m; ++i)
            kernel.at<float>(i) = static_cast<float>(std::exp(-(i - m) * (i - m) / (2 * sigma * sigma)) / y);
        cv::Mat src(h, w, CV_32F, cov.data()), dst;
        cv::sepFilter2D(src, dst, CV_32F, kernel, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
        const std::vector<float> ours = feather_mask(cov, w, h, radius);
        const double tol = m <= 12 ? 1e-6 : 1.0 / 255.0;
        double worst = 0;
        for (int i = 0; i < w * h; ++i)
            worst = std::max(worst, std::abs(static_cast<double>(ours[static_cast<std::size_t>(i)]) - dst.at<float>(i / w, i % w)));
        EXPECT_LE(worst, tol) << radius;
    }
}

TEST(FeatherMask, SmallRadiiEmptyInputAndBorders) {
    std::vector<float> cov(100, 0.0f);
    cov[55] = 1;
    EXPECT_EQ(feather_mask(cov, 10, 10, 0.1f), cov);
    EXPECT_EQ(feather_mask(std::vector<float>(100, 0.0f), 10, 10, 5), std::vector<float>(100, 0.0f));
    // Zeros stay exactly zero far away, the whole-document selection fades at the border.
    const std::vector<float> big = feather_mask(std::vector<float>(200 * 3, 1.0f), 200, 3, 40);
    EXPECT_LT(big[200 + 0], 0.75f);
    EXPECT_NEAR(big[200 + 100], big[200 + 101], 1e-6);
}

TEST(SmoothMask, ContrastStepAndThinLines) {
    struct Case { float in, out; } const cases[] = {{0.5f, 0.5f}, {0.6f, 0.9f}, {0.75f, 1.0f}, {0.25f, 0.0f}};
    for (const Case& c : cases) {
        std::vector<float> v(9, 0.0f);
        v[4] = c.in;
        EXPECT_NEAR(smooth_mask(v, 3, 3, 0.4f)[4], c.out, 1e-6) << c.in;
    }
    EXPECT_EQ(smooth_box_radius(2.5f), 3u);
    EXPECT_EQ(smooth_mask(std::vector<float>(16, 0.0f), 4, 4, 3), std::vector<float>(16, 0.0f));
    // A one-pixel line disappears; a selection on the border repeats the border.
    std::vector<float> line(100, 0.0f);
    for (int x = 0; x < 10; ++x) line[static_cast<std::size_t>(50 + x)] = 1;
    for (float v : smooth_mask(line, 10, 10, 1)) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(smooth_mask(std::vector<float>(100, 1.0f), 10, 10, 2), std::vector<float>(100, 1.0f));
}

}  // namespace
}  // namespace lf::ops::select
