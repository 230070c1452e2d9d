#include "ops/lens/lens_profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lf::ops {
namespace {

TEST(LensProfile, DistortionBracketing) {
    LensProfile one;
    one.distortion = {{35, 0, {0.01, 0, 0}}};
    for (double f : {10.0, 35.0, 300.0}) EXPECT_EQ(distortion_at_focal(one, f)->k[0], 0.01);

    LensProfile zoom;
    zoom.distortion = {{24, 0, {0.02, 0, 0}}, {70, 2, {0.001, 0.002, 0.003}}};
    EXPECT_EQ(distortion_at_focal(zoom, 40)->model, DistortionModel::Poly3);  // t below 0.5: 24 mm whole
    EXPECT_EQ(distortion_at_focal(zoom, 50)->model, DistortionModel::PtLens);
    EXPECT_EQ(distortion_at_focal(zoom, 500)->k, (std::array<double, 3>{0.001, 0.002, 0.003}));  // no extrapolation

    LensProfile same;
    same.distortion = {{20, 1, {0.0, 1.0, 0}}, {40, 1, {1.0, 0.0, 0}}};
    const auto mid = distortion_at_focal(same, 25);
    EXPECT_DOUBLE_EQ(mid->k[0], 0.25);
    EXPECT_DOUBLE_EQ(mid->k[1], 0.75);
    EXPECT_FALSE(distortion_at_focal(LensProfile{}, 20));
    same.distortion[0].model = 7;
    EXPECT_FALSE(distortion_at_focal(same, 20));
}

TEST(LensProfile, VignettingUsesTheFarthestDistance) {
    LensProfile l;
    l.vignetting = {{50, 2.8, 1, {9, 9, 9}}, {50, 2.8, 1000, {-0.2, 0, 0}}, {50, 5.6, 1000, {-0.1, 0, 0}}};
    const auto v = vignetting_at(l, 50, 4.2);
    ASSERT_TRUE(v);
    EXPECT_NEAR((*v)[0], -0.15, 1e-12);
    EXPECT_NEAR((*vignetting_at(l, 50, 1.4))[0], -0.2, 1e-12);
}

TEST(LensProfile, EvaluationAndNames) {
    LensProfile l;
    l.maker = "Canon";
    l.model = "canon  EF 50mm f/1.8";
    EXPECT_EQ(lens_display_name(l), "canon  EF 50mm f/1.8");
    l.model = "EF 50mm f/1.8";
    EXPECT_EQ(lens_display_name(l), "Canon EF 50mm f/1.8");
    const auto e = lens_profile_at(l, 50, 2.8, std::nullopt);
    EXPECT_EQ(e.calibration_crop_factor, 1.0);
    EXPECT_EQ(e.image_crop_factor, 1.0);
    EXPECT_EQ(e.calibration_aspect_ratio, 1.5);
    EXPECT_EQ(lens_profile_at(l, 50, 2.8, 1.6).image_crop_factor, 1.6);
}

TEST(GenericLens, Rows) {
    const auto g50 = generic_lens_profile(50);
    EXPECT_DOUBLE_EQ(g50.k1, 0);
    EXPECT_DOUBLE_EQ(g50.q1, -0.22);
    EXPECT_DOUBLE_EQ(g50.q2, 0.04);
    EXPECT_EQ(g50.name, "Generic Lens (50 mm equivalent)");
    const auto g8 = generic_lens_profile(8);
    EXPECT_DOUBLE_EQ(g8.k1, -0.16);
    EXPECT_EQ(g8.name, "Generic Lens (8 mm equivalent)");
    EXPECT_DOUBLE_EQ(generic_lens_profile(300).k1, 0.02);
    // Log-linear between rows: the geometric mean of 24 and 35 is halfway.
    EXPECT_NEAR(generic_lens_profile(std::sqrt(24.0 * 35.0)).k1, (-0.06 - 0.025) / 2, 1e-12);
}

}  // namespace
}  // namespace lf::ops
