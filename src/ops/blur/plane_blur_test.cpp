#include "ops/blur/plane_blur.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "core/panic.h"

namespace lf::ops {
namespace {

TEST(PlaneRowPasses, EdgesRepeat) {
    // A radius wider than the row: every output is the mean of 2R + 1 clamped samples.
    const std::vector<float> row{1, 2, 4};
    std::vector<float> out(3);
    box_blur_row(row, 5, 1.0 / 11.0, out);
    EXPECT_NEAR(out[0], (6 * 1 + 2 + 4 * 4) / 11.0, 1e-6);
    EXPECT_NEAR(out[2], (4 * 1 + 2 + 6 * 4) / 11.0, 1e-6);
    const std::vector<float> single{0.3f};
    std::vector<float> one(1);
    box_blur_row(single, 7, 1.0 / 15.0, one);
    EXPECT_FLOAT_EQ(one[0], 0.3f);

    // border_box_row: the same average; radius 0 copies; a run leaving the mask is not written.
    const std::vector<float> mask{9, 9, 9, 9, 1, 2, 4, 9};  // 4 x 2
    std::vector<float> b(3, -1.0f);
    border_box_row({mask, 4, 1, 0, 3, 5}, 0, b);
    EXPECT_NEAR(b[1], (5 * 1 + 2 + 5 * 4) / 11.0, 1e-6);
    EXPECT_NEAR(b[0], out[0], 1e-6);
    border_box_row({mask, 4, 1, 0, 3, 0}, 0, b);
    EXPECT_THAT(b, testing::ElementsAre(1, 2, 4));
    std::vector<float> untouched(3, -1.0f);
    border_box_row({mask, 4, 1, 0, 3, 2}, 1, untouched);
    EXPECT_THAT(untouched, testing::Each(-1.0f));

    // convolve_row_13 repeats the end samples.
    std::vector<double> taps(13, 0.0);
    taps[0] = 1.0;  // offset -6
    convolve_row_13(row, taps, out);
    EXPECT_THAT(out, testing::ElementsAre(1, 1, 1));
}

TEST(PlaneBlurs, MatchOpenCvWithReplicatedBorder) {
    const std::size_t w = 37;
    const std::size_t h = 23;
    std::vector<float> plane(w * h);
    for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = float((i * 37) % 101) / 100.0f;
    cv::Mat m(int(h), int(w), CV_32F, plane.data());

    cv::Mat ref;
    cv::blur(m, ref, cv::Size(7, 7), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    const auto box = box_blur_plane(plane, w, h, 3);
    for (std::size_t i = 0; i < plane.size(); ++i) EXPECT_NEAR(box[i], ref.ptr<float>()[i], 1e-6);

    // The 13 taps are not normalised: OpenCV with the same taps.
    const double sigma = 1.5;
    cv::Mat k(13, 1, CV_64F);
    for (int o = -6; o <= 6; ++o) k.at<double>(o + 6) = std::exp(-0.5 * (o / sigma) * (o / sigma)) / (std::sqrt(2 * M_PI) * sigma);
    cv::sepFilter2D(m, ref, CV_32F, k, k, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    const auto g = gaussian_blur_plane_13(plane, w, h, sigma);
    for (std::size_t i = 0; i < plane.size(); ++i) EXPECT_NEAR(g[i], ref.ptr<float>()[i], 1e-6);

    EXPECT_EQ(gaussian_blur_plane_13(plane, w, h, NAN), plane);
    EXPECT_EQ(box_blur_plane(plane, w, h, 0), plane);
    EXPECT_THROW(box_blur_plane(plane, w, h + 1, 2), Panic);
}

TEST(PlaneBlurs, TransposeOfOneRow) {
    const std::vector<float> row{1, 2, 3};
    EXPECT_EQ(transpose_plane(row, 3, 1), row);
    const std::vector<float> two{1, 2, 3, 4, 5, 6};  // 3 x 2
    EXPECT_THAT(transpose_plane(two, 3, 2), testing::ElementsAre(1, 4, 2, 5, 3, 6));
}

}  // namespace
}  // namespace lf::ops

namespace lf::ops {
namespace {

TEST(BoxBlurF32, ClampedSquareMeanPerChannel) {
    std::vector<float> row{0.0f, 3.0f};
    box_blur_f32(row, 2, 1, 1, 1);
    EXPECT_THAT(row, testing::ElementsAre(1.0f, 2.0f));
    // Two interleaved channels never mix; OpenCV's replicated box is the same mean.
    const std::size_t w = 19, h = 13;
    std::vector<float> img(w * h * 2);
    for (std::size_t i = 0; i < img.size(); ++i) img[i] = (i % 2) ? 1.0f : float((i * 13) % 29) / 28.0f;
    cv::Mat m(int(h), int(w), CV_32FC2, img.data());
    cv::Mat ref;
    cv::blur(m, ref, cv::Size(5, 5), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    box_blur_f32(img, w, h, 2, 2);
    for (std::size_t i = 0; i < img.size(); ++i) EXPECT_NEAR(img[i], ref.ptr<float>()[i], 1e-6f);
    std::vector<float> same{0.2f, 0.4f};
    box_blur_f32(same, 2, 1, 1, 0);
    EXPECT_THAT(same, testing::ElementsAre(0.2f, 0.4f));
    EXPECT_THROW(box_blur_f32(same, 3, 1, 1, 1), Panic);
}

}  // namespace
}  // namespace lf::ops
