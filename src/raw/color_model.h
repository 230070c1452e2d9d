#pragma once
// The camera colour model: calibrations interpolated by inverse colour
// temperature, McCamy's colour temperature, Bradford adaptation to D50, and
// the fixed sRGB and ProPhoto (ROMM) matrices. All arithmetic is in double.

#include <array>
#include <optional>

#include "raw/raw_image.h"

namespace lf::raw {

using Vec3 = std::array<double, 3>;
using Xy = std::array<double, 2>;

struct CalibrationAtTemperature {
    bool has_forward_matrix = false;
    Mat3 forward_matrix{};
    Mat3 xyz_to_camera{};
    Mat3 ab_cc{};
};

Mat3 mat3_mul(const Mat3& a, const Mat3& b);
Vec3 mat3_apply(const Mat3& a, const Vec3& v);
std::optional<Mat3> mat3_inverse(const Mat3& a);

double cct_from_xy(double x, double y);
std::optional<CalibrationAtTemperature> calibration_at_temperature(const RawImage& raw, double kelvin);
std::optional<Vec3> neutral_from_white_xy(const RawImage& raw, Xy xy);
Xy white_xy_from_neutral(const RawImage& raw, const Vec3& neutral);
std::optional<Mat3> camera_to_xyz_matrix(const RawImage& raw, const Vec3& neutral);

Mat3 rgb_to_xyz_matrix(const std::array<Xy, 3>& primaries, Xy white);
Mat3 bradford_adaptation(const Vec3& src_white, const Vec3& dst_white);
Mat3 srgb_to_xyz_d50();
Mat3 xyz_d50_to_prophoto();

}  // namespace lf::raw
