#include "raw/color_model.h"

#include <cmath>

#include <gtest/gtest.h>
#include <lcms2.h>

#include "raw/develop.h"

namespace lf::raw {
namespace {

void expect_vec_near(const Vec3& a, const Vec3& b, double tol) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

TEST(ColorModel, TemperatureAndFixedMatrices) {
    EXPECT_NEAR(cct_from_xy(0.3457, 0.3585), 5001, 2);
    EXPECT_NEAR(cct_from_xy(0.3127, 0.3290), 6505, 2);
    EXPECT_EQ(cct_from_xy(0.3, 0.1858), 5000);
    EXPECT_EQ(cct_from_xy(0.2, 0.2), 50000);

    const Vec3 d50{0.9642956764295677, 1, 0.8251046025104602};
    const Mat3 romm = rgb_to_xyz_matrix({Xy{0.7347, 0.2653}, Xy{0.1596, 0.8404}, Xy{0.0366, 0.0001}}, {0.3457, 0.3585});
    expect_vec_near(mat3_apply(romm, {1, 1, 1}), d50, 1e-12);
    expect_vec_near(mat3_apply(srgb_to_xyz_d50(), {1, 1, 1}), d50, 1e-12);
    const Mat3 same = bradford_adaptation(d50, d50);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(same[i], i % 4 == 0 ? 1.0 : 0.0, 1e-12);
    EXPECT_FALSE(mat3_inverse({1e-13, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(mat3_inverse({1, 0, 0, 0, 1, 0, 0, 0, 1}), (Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(ColorModel, CalibrationInterpolationAndIdentityCamera) {
    RawImage raw;
    ColorCalibration a, b;
    a.temperature = 2856;
    a.color_matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    b.temperature = 6504;
    b.color_matrix = {3, 0, 0, 0, 3, 0, 0, 0, 3};
    raw.calibrations = {a, b};
    const double w = (1 / 4000.0 - 1 / 6504.0) / (1 / 2856.0 - 1 / 6504.0);
    EXPECT_NEAR(calibration_at_temperature(raw, 4000)->xyz_to_camera[0], w * 1 + (1 - w) * 3, 1e-12);
    EXPECT_EQ(calibration_at_temperature(raw, 2000)->xyz_to_camera[0], 1);
    EXPECT_EQ(calibration_at_temperature(raw, 7000)->xyz_to_camera[0], 3);

    // One identity calibration: neutral (1,1,1) is the equal-energy white, adapted to D50.
    raw.calibrations = {a};
    auto m = camera_to_xyz_matrix(raw, {1, 1, 1});
    ASSERT_TRUE(m);
    const Mat3 expect = bradford_adaptation({1, 1, 1}, {0.9642, 1, 0.8249});
    for (int i = 0; i < 9; ++i) EXPECT_NEAR((*m)[i], expect[i], 1e-6);
    raw.calibrations[0].color_matrix = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(camera_to_xyz_matrix(raw, {1, 1, 1}));
}

// The ProPhoto stage agrees with LittleCMS: the matrix from XYZ (D50) to
// linear ProPhoto RGB, and the gamma-1.8 encoding to 16 bits within 2 of 65535.
TEST(ColorModel, ProPhotoEncodingMatchesLittleCms) {
    cmsCIExyY white{0.3457, 0.3585, 1};
    cmsCIExyYTRIPLE prim{{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}};
    cmsToneCurve* lin = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {lin, lin, lin};
    cmsHPROFILE pro = cmsCreateRGBProfile(&white, &prim, curves);
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM t = cmsCreateTransform(xyz, TYPE_XYZ_DBL, pro, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(t, nullptr);
    const Mat3 o = xyz_d50_to_prophoto();
    double worst_linear = 0;
    for (double X = 0.02; X < 0.95; X += 0.07)
        for (double Y = 0.02; Y < 1.0; Y += 0.07)
            for (double Z = 0.02; Z < 0.82; Z += 0.09) {
                const Vec3 rgb = mat3_apply(o, {X, Y, Z});
                cmsCIEXYZ in{X, Y, Z};
                double ref[3];
                cmsDoTransform(t, &in, ref, 1);
                for (int k = 0; k < 3; ++k) worst_linear = std::max(worst_linear, std::abs(rgb[k] - ref[k]));
            }
    // LittleCMS's D50 (0.9642, 1, 0.8249) differs from the chromaticity-derived
    // white in the fourth decimal, which bounds the agreement.
    EXPECT_LT(worst_linear, 5e-4);

    cmsToneCurve* g = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* inv = cmsReverseToneCurve(g);
    const auto lut = prophoto_gamma_lut();
    int worst = 0;
    for (int i = 0; i <= 100000; ++i) {
        const float y = static_cast<float>(i) / 100000.0f;
        const int ref = static_cast<int>(std::lround(cmsEvalToneCurveFloat(inv, y) * 65535.0));
        worst = std::max(worst, std::abs(int(encode_prophoto_value(y, lut)) - ref));
    }
    EXPECT_LE(worst, 2);
    cmsFreeToneCurve(inv);
    cmsFreeToneCurve(g);
    cmsDeleteTransform(t);
    cmsCloseProfile(pro);
    cmsCloseProfile(xyz);
    cmsFreeToneCurve(lin);
}

}  // namespace
}  // namespace lf::raw
