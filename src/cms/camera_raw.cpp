#include "cms/camera_raw.h"

#include <cmath>
#include <initializer_list>

#include <fmt/format.h>

namespace lf::cms {

namespace {

bool all_zero(std::initializer_list<float> values) {
    for (float v : values) {
        if (!(v == 0.0f)) return false;
    }
    return true;
}

bool curve_is_neutral(const std::vector<CurvePoint>& points) {
    if (points.size() < 2) return true;
    for (const auto& p : points) {
        if (!(std::abs(p.input - p.output) < 0.001f)) return false;
    }
    return true;
}

}  // namespace

std::expected<void, std::string> tone_curve_from_points(std::span<const CurvePoint> points) {
    if (points.empty()) return {};
    if (points.size() < 2) return std::unexpected(std::string("a nonempty curve needs at least two points"));
    if (points.size() > kMaxCurvePoints) return std::unexpected(fmt::format("at most {} curve points", kMaxCurvePoints));
    for (const auto& p : points) {
        for (float v : {p.input, p.output}) {
            if (!std::isfinite(v) || v < 0.0f || v > 255.0f) {
                return std::unexpected(std::string("curve coordinates must be finite and in 0..=255"));
            }
        }
    }
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (!(points[i].input - points[i - 1].input >= 1.0f)) {
            return std::unexpected(std::string("curve inputs must increase by at least one level"));
        }
    }
    return {};
}

bool tone_is_neutral(const CameraRaw& s) {
    if (!all_zero({s.curveHighlights, s.curveLights, s.curveDarks, s.curveShadows})) return false;
    for (const auto* c : {&s.pointCurve, &s.pointCurveRed, &s.pointCurveGreen, &s.pointCurveBlue}) {
        if (!curve_is_neutral(*c)) return false;
    }
    return true;
}

bool hsl_is_neutral(const CameraRaw& s) {
    for (const auto* a : {&s.hslHue, &s.hslSat, &s.hslLum}) {
        for (float v : *a) {
            if (!(v == 0.0f)) return false;
        }
    }
    return true;
}

bool calibration_is_neutral(const CameraRaw& s) {
    return all_zero({s.calibrationShadowTint, s.calibrationRedHue, s.calibrationRedSaturation, s.calibrationGreenHue,
                     s.calibrationGreenSaturation, s.calibrationBlueHue, s.calibrationBlueSaturation});
}

bool params_are_neutral(const CameraRaw& s) {
    if (!all_zero({s.temperature, s.tint, s.exposure})) return false;
    if (!all_zero({s.contrast, s.highlights, s.shadows, s.whites, s.blacks, s.texture, s.clarity, s.dehaze})) return false;
    if (!all_zero({s.vibrance, s.saturation})) return false;
    if (!tone_is_neutral(s) || !hsl_is_neutral(s)) return false;
    for (const auto* w : {&s.gradeShadows, &s.gradeMidtones, &s.gradeHighlights, &s.gradeGlobal}) {
        if (!all_zero({w->sat, w->lum})) return false;
    }
    if (!all_zero({s.noiseLuminance, s.noiseColor, s.grainAmount, s.vignetteAmount})) return false;
    if (!all_zero({s.sharpenAmount})) return false;
    if (!calibration_is_neutral(s)) return false;
    if (!all_zero({s.opticsDistortion, s.opticsVignetting, s.geometryVertical, s.geometryHorizontal, s.geometryRotate}))
        return false;
    return s.geometryScale == 100.0f;
}

std::expected<void, std::string> validate_point_curves(const CameraRaw& s) {
    const std::pair<const char*, const std::vector<CurvePoint>*> curves[] = {
        {"pointCurve", &s.pointCurve},
        {"pointCurveRed", &s.pointCurveRed},
        {"pointCurveGreen", &s.pointCurveGreen},
        {"pointCurveBlue", &s.pointCurveBlue},
    };
    for (const auto& [name, points] : curves) {
        auto r = tone_curve_from_points(*points);
        if (!r) return std::unexpected(std::string(name) + ": " + r.error());
    }
    return {};
}

}  // namespace lf::cms
