#include "raw/demosaic.h"

#include <cmath>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "raw/color_model.h"

namespace lf::raw {
namespace {

constexpr Mat3 kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
const std::uint32_t kRggb = pack_pattern({0, 1, 1, 2});

MosaicPlane plane_of(std::uint64_t w, std::uint64_t h, const std::function<float(std::uint64_t, std::uint64_t)>& f) {
    MosaicPlane p = MosaicPlane::make(w, h);
    for (std::uint64_t y = 0; y < h; ++y)
        for (std::uint64_t x = 0; x < w; ++x) p.samples[(y + 6) * p.stride + x + 6] = f(x, y);
    p.fill_border();
    return p;
}

TEST(MosaicBorder, MirrorsWithoutRepeatingTheEdge) {
    auto two = plane_of(2, 1, [](auto x, auto) { return x == 0 ? 10.0f : 20.0f; });
    const float* row = two.samples.data() + 6 * two.stride;
    for (int c = 0; c <= 4; ++c) EXPECT_EQ(row[c], 10.0f) << c;
    EXPECT_EQ(row[5], 20.0f);
    for (int c = 8; c <= 13; ++c) EXPECT_EQ(row[c], 10.0f) << c;

    auto five = plane_of(5, 1, [](auto x, auto) { return static_cast<float>(x); });
    const float* r5 = five.samples.data() + 6 * five.stride;
    EXPECT_EQ((std::vector<float>(r5, r5 + 6)), (std::vector<float>{2, 3, 4, 3, 2, 1}));
    EXPECT_EQ((std::vector<float>(r5 + 11, r5 + 17)), (std::vector<float>{3, 2, 1, 0, 0, 0}));
    // Border rows copy the mirrored rows whole.
    EXPECT_EQ((std::vector<float>(five.samples.begin(), five.samples.begin() + 17)), (std::vector<float>(r5, r5 + 17)));
}

TEST(Demosaic, FlatAndDegenerateInputs) {
    auto one = plane_of(1, 1, [](auto, auto) { return 0.7f; });
    EXPECT_EQ(demosaic(one, kRggb, DemosaicMethod::Bilinear, kIdentity), (std::vector<float>{0.7f, 0.7f, 0.7f}));
    auto flat = plane_of(9, 7, [](auto, auto) { return 0.4f; });
    for (auto m : {DemosaicMethod::Mhc, DemosaicMethod::Ahd})
        for (float v : demosaic(flat, kRggb, m, srgb_to_xyz_d50())) EXPECT_NEAR(v, 0.4f, 1e-6f);
    auto bright = plane_of(6, 6, [](auto x, auto y) { return (x + y) % 3 == 0 ? 1.5f : 0.2f; });
    for (float v : demosaic(bright, kRggb, DemosaicMethod::Mhc, kIdentity)) EXPECT_TRUE(v >= 0 && v <= 1);
    for (float v : demosaic(bright, kRggb, DemosaicMethod::Ahd, srgb_to_xyz_d50())) EXPECT_TRUE(v >= 0 && v <= 1);
    auto bl = demosaic(bright, kRggb, DemosaicMethod::Bilinear, kIdentity);
    EXPECT_GT(*std::max_element(bl.begin(), bl.end()), 1.0f);
    MosaicPlane shortp = MosaicPlane::make(4, 4);
    shortp.samples.pop_back();
    auto z = demosaic(shortp, kRggb, DemosaicMethod::Mhc, kIdentity);
    EXPECT_EQ(z.size(), 48u);
    EXPECT_TRUE(std::all_of(z.begin(), z.end(), [](float v) { return v == 0; }));
}

// Bilinear equals OpenCV's Bayer bilinear on 16-bit input away from a 2-pixel border.
TEST(Demosaic, BilinearMatchesOpenCv) {
    const int W = 40, H = 30;
    cv::Mat bayer(H, W, CV_16UC1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) bayer.at<std::uint16_t>(y, x) = static_cast<std::uint16_t>((x * 977 + y * 4111 + x * y * 13) % 65536);
    auto plane = plane_of(W, H, [&](auto x, auto y) {
        return static_cast<float>(bayer.at<std::uint16_t>(static_cast<int>(y), static_cast<int>(x)));
    });
    const auto ours = demosaic(plane, kRggb, DemosaicMethod::Bilinear, kIdentity);
    cv::Mat rgb;
    cv::cvtColor(bayer, rgb, cv::COLOR_BayerBG2RGB);  // OpenCV names RGGB by its second row
    double worst = 0;
    for (int y = 2; y < H - 2; ++y)
        for (int x = 2; x < W - 2; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(double(ours[(y * W + x) * 3 + c]) - rgb.at<cv::Vec3w>(y, x)[c]));
    EXPECT_LE(worst, 1.0);
}

// Gradient-corrected and homogeneity-directed methods beat bilinear against the
// ground truth of a mosaicked zone plate with colour edges.
TEST(Demosaic, BetterMethodsBeatBilinearOnZonePlate) {
    const int W = 96, H = 96;
    auto truth = [&](int x, int y, int c) {
        const double r2 = (x - W / 2.0) * (x - W / 2.0) + (y - H / 2.0) * (y - H / 2.0);
        const double zone = 0.5 + 0.4 * std::cos(r2 * 0.004);
        const double edge = x < W / 3 ? 0.8 : 0.3;
        const double tint[3] = {1.0, 0.9, 0.7};
        return static_cast<float>(std::clamp(zone * tint[c] * edge + (c == 0 ? 0.1 : 0.0), 0.0, 1.0));
    };
    const CfaPattern cfa{{0, 1, 1, 2}, 2, 2, 0, 0};
    auto plane = plane_of(W, H, [&](auto x, auto y) {
        return truth(static_cast<int>(x), static_cast<int>(y), cfa.color_at(x, y));
    });
    auto mse = [&](DemosaicMethod m) {
        const auto out = demosaic(plane, kRggb, m, srgb_to_xyz_d50());
        double e = 0;
        for (int y = 4; y < H - 4; ++y)
            for (int x = 4; x < W - 4; ++x)
                for (int c = 0; c < 3; ++c) {
                    const double d = out[(y * W + x) * 3 + c] - truth(x, y, c);
                    e += d * d;
                }
        return e;
    };
    const double bilinear = mse(DemosaicMethod::Bilinear);
    EXPECT_LT(mse(DemosaicMethod::Mhc), bilinear);
    EXPECT_LT(mse(DemosaicMethod::Ahd), bilinear);
}

}  // namespace
}  // namespace lf::raw
