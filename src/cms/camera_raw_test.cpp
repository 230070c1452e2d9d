#include "cms/camera_raw.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace lf::cms {
namespace {

TEST(CameraRawTest, DefaultIsNeutralAndEveryAmountCounts) {
    const CameraRaw neutral;
    EXPECT_TRUE(params_are_neutral(neutral));

    using F = float CameraRaw::*;
    const F fields[] = {&CameraRaw::temperature, &CameraRaw::tint, &CameraRaw::exposure, &CameraRaw::contrast,
                        &CameraRaw::highlights, &CameraRaw::shadows, &CameraRaw::whites, &CameraRaw::blacks,
                        &CameraRaw::texture, &CameraRaw::clarity, &CameraRaw::dehaze, &CameraRaw::vibrance,
                        &CameraRaw::saturation, &CameraRaw::curveHighlights, &CameraRaw::curveLights,
                        &CameraRaw::curveDarks, &CameraRaw::curveShadows, &CameraRaw::sharpenAmount,
                        &CameraRaw::noiseLuminance, &CameraRaw::noiseColor, &CameraRaw::grainAmount,
                        &CameraRaw::vignetteAmount, &CameraRaw::calibrationShadowTint, &CameraRaw::calibrationRedHue,
                        &CameraRaw::calibrationRedSaturation, &CameraRaw::calibrationGreenHue,
                        &CameraRaw::calibrationGreenSaturation, &CameraRaw::calibrationBlueHue,
                        &CameraRaw::calibrationBlueSaturation, &CameraRaw::opticsDistortion,
                        &CameraRaw::opticsVignetting, &CameraRaw::geometryVertical, &CameraRaw::geometryHorizontal,
                        &CameraRaw::geometryRotate, &CameraRaw::geometryScale};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        for (float v : {0.5f, std::numeric_limits<float>::quiet_NaN()}) {
            CameraRaw s;
            s.*fields[i] = v;
            EXPECT_FALSE(params_are_neutral(s)) << "field " << i << " = " << v;
        }
    }
    CameraRaw scaled;
    scaled.geometryScale = 99;
    EXPECT_FALSE(params_are_neutral(scaled));

    for (auto arr : {&CameraRaw::hslHue, &CameraRaw::hslSat, &CameraRaw::hslLum}) {
        CameraRaw s;
        (s.*arr)[7] = -1;
        EXPECT_FALSE(hsl_is_neutral(s));
        EXPECT_FALSE(params_are_neutral(s));
    }
    for (auto wheel : {&CameraRaw::gradeShadows, &CameraRaw::gradeMidtones, &CameraRaw::gradeHighlights,
                       &CameraRaw::gradeGlobal}) {
        CameraRaw s;
        (s.*wheel).hue = 200;   // a hue without saturation or luminance changes nothing
        EXPECT_TRUE(params_are_neutral(s));
        (s.*wheel).sat = 1;
        EXPECT_FALSE(params_are_neutral(s));
        (s.*wheel).sat = 0;
        (s.*wheel).lum = std::numeric_limits<float>::quiet_NaN();
        EXPECT_FALSE(params_are_neutral(s));
    }
    CameraRaw calib;
    calib.calibrationBlueHue = 3;
    EXPECT_FALSE(calibration_is_neutral(calib));
}

TEST(CameraRawTest, PointCurvesOnTheDiagonalAreNeutral) {
    CameraRaw s;
    s.pointCurve = {{0, 0}, {128, 128.0005f}, {255, 255}};
    EXPECT_TRUE(tone_is_neutral(s));
    EXPECT_TRUE(params_are_neutral(s));
    s.pointCurveBlue = {{0, 0}, {128, 129}, {255, 255}};
    EXPECT_FALSE(tone_is_neutral(s));
    EXPECT_FALSE(params_are_neutral(s));
    CameraRaw single;
    single.pointCurveRed = {{10, 200}};   // fewer than two points: no curve
    EXPECT_TRUE(tone_is_neutral(single));
}

TEST(CameraRawTest, PointCurveChecks) {
    const std::string count = "a nonempty curve needs at least two points";
    const std::string too_many = "at most 16 curve points";
    const std::string range = "curve coordinates must be finite and in 0..=255";
    const std::string increase = "curve inputs must increase by at least one level";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<CurvePoint> seventeen;
    for (int i = 0; i < 17; ++i) seventeen.push_back({float(i) * 10, 300});   // also out of range: count wins
    std::vector<CurvePoint> sixteen(seventeen.begin(), seventeen.end() - 1);
    for (auto& p : sixteen) p.output = 1;
    const std::pair<std::vector<CurvePoint>, std::string> cases[] = {
        {{}, ""},
        {{{0, 0}}, count},
        {seventeen, too_many},
        {sixteen, ""},
        {{{0, 0}, {255, 255}}, ""},
        {{{0, -1}, {255, 255}}, range},
        {{{0, 0}, {255.5f, 255}}, range},
        {{{0, nan}, {255, 255}}, range},
        {{{5, 0}, {5, 300}}, range},   // coordinates are checked before the increase
        {{{5, 0}, {5.5f, 10}}, increase},
        {{{5, 0}, {6, 10}}, ""},
        {{{5, 0}, {nan, 10}}, range},
    };
    for (const auto& [points, want] : cases) {
        auto r = tone_curve_from_points(points);
        EXPECT_EQ(r ? std::string() : r.error(), want) << points.size();
    }

    CameraRaw s;
    EXPECT_TRUE(validate_point_curves(s));
    s.pointCurveBlue = {{5, 0}, {5, 10}};
    s.pointCurveGreen = {{0, 0}};
    EXPECT_EQ(validate_point_curves(s).error(), "pointCurveGreen: " + count);
    s.pointCurve = {{0, 0}};
    EXPECT_EQ(validate_point_curves(s).error(), "pointCurve: " + count);
    CameraRaw blue;
    blue.pointCurveBlue = {{5, 0}, {5, 10}};
    EXPECT_EQ(validate_point_curves(blue).error(), "pointCurveBlue: " + increase);
}

}  // namespace
}  // namespace lf::cms
