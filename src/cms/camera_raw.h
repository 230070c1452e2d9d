#pragma once
// Camera-raw development settings: the fields the neutrality test and the
// point-curve check read.
//
// The photographic library will own the full `CameraRaw` record (defaults,
// every sub-setting, serialisation) and `tone_curve_from_points`; until then
// this header holds the part the colour library's checks need. Member names
// are the record's serialised keys.

#include <array>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace lf::cms {

// A point of a tone curve, coordinates in 0..255.
struct CurvePoint {
    float input = 0;
    float output = 0;
    bool operator==(const CurvePoint&) const = default;
};

// One colour-grading wheel.
struct GradeWheel {
    float hue = 0;
    float sat = 0;
    float lum = 0;
    bool operator==(const GradeWheel&) const = default;
};

struct CameraRaw {
    float temperature = 0;
    float tint = 0;
    float exposure = 0;
    float contrast = 0;
    float highlights = 0;
    float shadows = 0;
    float whites = 0;
    float blacks = 0;
    float texture = 0;
    float clarity = 0;
    float dehaze = 0;
    float vibrance = 0;
    float saturation = 0;
    float curveHighlights = 0;
    float curveLights = 0;
    float curveDarks = 0;
    float curveShadows = 0;
    std::vector<CurvePoint> pointCurve;
    std::vector<CurvePoint> pointCurveRed;
    std::vector<CurvePoint> pointCurveGreen;
    std::vector<CurvePoint> pointCurveBlue;
    std::array<float, 8> hslHue{};
    std::array<float, 8> hslSat{};
    std::array<float, 8> hslLum{};
    GradeWheel gradeShadows;
    GradeWheel gradeMidtones;
    GradeWheel gradeHighlights;
    GradeWheel gradeGlobal;
    float sharpenAmount = 0;
    float noiseLuminance = 0;
    float noiseColor = 0;
    float grainAmount = 0;
    float vignetteAmount = 0;
    float calibrationShadowTint = 0;
    float calibrationRedHue = 0;
    float calibrationRedSaturation = 0;
    float calibrationGreenHue = 0;
    float calibrationGreenSaturation = 0;
    float calibrationBlueHue = 0;
    float calibrationBlueSaturation = 0;
    float opticsDistortion = 0;
    float opticsVignetting = 0;
    float geometryVertical = 0;
    float geometryHorizontal = 0;
    float geometryRotate = 0;
    float geometryScale = 100;

    bool operator==(const CameraRaw&) const = default;
};

inline constexpr std::size_t kMaxCurvePoints = 16;

// Checks a point list before a tone curve is built from it: an empty list
// passes; otherwise at least two and at most 16 points, every coordinate
// finite and in 0..255, inputs increasing by at least one level (checked in
// that order). Gives the first failure's message.
std::expected<void, std::string> tone_curve_from_points(std::span<const CurvePoint> points);

// Whether the settings leave an image unchanged (exact comparisons; NaN is
// never neutral).
bool params_are_neutral(const CameraRaw& s);
bool tone_is_neutral(const CameraRaw& s);
bool hsl_is_neutral(const CameraRaw& s);
bool calibration_is_neutral(const CameraRaw& s);

// The four point curves through `tone_curve_from_points`, master first; the
// first failure as "{field}: {message}", e.g. "pointCurve: a nonempty curve
// needs at least two points".
std::expected<void, std::string> validate_point_curves(const CameraRaw& s);

}  // namespace lf::cms
