#include "raw/color_model.h"

#include <algorithm>
#include <cmath>

namespace lf::raw {
namespace {

constexpr Mat3 kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
// The colour-matrix path adapts to this D50 white; the fixed matrices use the
// one derived from the chromaticity (0.3457, 0.3585). They differ on purpose.
constexpr Vec3 kD50White{0.9642, 1.0, 0.8249};
constexpr Xy kD50xy{0.3457, 0.3585};
constexpr Xy kD65xy{0.3127, 0.3290};
constexpr Mat3 kBradford{0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};

Vec3 white_of(Xy xy) {
    const double y = std::max(xy[1], 1e-6);
    return {xy[0] / y, 1.0, (1.0 - xy[0] - xy[1]) / y};
}

Mat3 diag(const Vec3& v) { return {v[0], 0, 0, 0, v[1], 0, 0, 0, v[2]}; }

Mat3 lerp(const Mat3& a, const Mat3& b, double w) {
    Mat3 m{};
    for (std::size_t i = 0; i < 9; ++i) m[i] = w * a[i] + (1.0 - w) * b[i];
    return m;
}

}  // namespace

Mat3 mat3_mul(const Mat3& a, const Mat3& b) {
    Mat3 m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
    return m;
}

Vec3 mat3_apply(const Mat3& a, const Vec3& v) {
    return {a[0] * v[0] + a[1] * v[1] + a[2] * v[2], a[3] * v[0] + a[4] * v[1] + a[5] * v[2],
            a[6] * v[0] + a[7] * v[1] + a[8] * v[2]};
}

std::optional<Mat3> mat3_inverse(const Mat3& m) {
    const double c00 = m[4] * m[8] - m[5] * m[7];
    const double c01 = m[5] * m[6] - m[3] * m[8];
    const double c02 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    if (!std::isfinite(det) || std::abs(det) < 1e-12) return std::nullopt;
    Mat3 inv{c00, m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
             c01, m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
             c02, m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    for (double& v : inv) {
        v /= det;
        if (!std::isfinite(v)) return std::nullopt;
    }
    return inv;
}

double cct_from_xy(double x, double y) {
    const double n = (x - 0.332) / (0.1858 - y);
    const double t = 449 * n * n * n + 3525 * n * n + 6823.3 * n + 5520.33;
    if (!std::isfinite(t)) return 5000;
    return std::clamp(t, 2000.0, 50000.0);
}

std::optional<CalibrationAtTemperature> calibration_at_temperature(const RawImage& raw, double t) {
    const auto& cals = raw.calibrations;
    if (cals.empty()) return std::nullopt;
    double w = 1;
    if (cals.size() == 2) {
        const double t1 = cals[0].temperature, t2 = cals[1].temperature;
        if (t <= t1 || std::abs(t1 - t2) <= 1) w = 1;
        else if (t >= t2) w = 0;
        else w = std::clamp((1 / t - 1 / t2) / (1 / t1 - 1 / t2), 0.0, 1.0);
    }
    const ColorCalibration& c1 = cals[0];
    const ColorCalibration& c2 = cals.size() == 2 ? cals[1] : cals[0];
    CalibrationAtTemperature out;
    const Mat3 cm = lerp(c1.color_matrix, c2.color_matrix, w);
    const Mat3 cc = lerp(c1.camera_calibration, c2.camera_calibration, w);
    if (cals.size() == 2) {
        out.has_forward_matrix = c1.has_forward_matrix && c2.has_forward_matrix;
        out.forward_matrix = lerp(c1.forward_matrix, c2.forward_matrix, w);
    } else {
        out.has_forward_matrix = c1.has_forward_matrix;
        out.forward_matrix = c1.forward_matrix;
    }
    const Mat3 ab = raw.analog_balance ? diag(*raw.analog_balance) : kIdentity;
    out.ab_cc = mat3_mul(ab, cc);
    out.xyz_to_camera = mat3_mul(out.ab_cc, cm);
    return out;
}

std::optional<Vec3> neutral_from_white_xy(const RawImage& raw, Xy xy) {
    auto c = calibration_at_temperature(raw, cct_from_xy(xy[0], xy[1]));
    if (!c) return std::nullopt;
    const Vec3 n = mat3_apply(c->xyz_to_camera, white_of(xy));
    const double d = std::max({n[0], n[1], n[2]});
    if (!(d > 1e-9)) return std::nullopt;
    for (double v : n)
        if (!std::isfinite(v) || !(v > 0)) return std::nullopt;
    return Vec3{n[0] / d, n[1] / d, n[2] / d};
}

Xy white_xy_from_neutral(const RawImage& raw, const Vec3& n) {
    Xy xy = kD50xy;
    for (int it = 0; it < 30; ++it) {
        auto c = calibration_at_temperature(raw, cct_from_xy(xy[0], xy[1]));
        if (!c) break;
        auto ci = mat3_inverse(c->xyz_to_camera);
        if (!ci) break;
        const Vec3 xyz = mat3_apply(*ci, n);
        const double s = xyz[0] + xyz[1] + xyz[2];
        if (!(s > 1e-9) || !std::isfinite(s)) break;
        const Xy next{xyz[0] / s, xyz[1] / s};
        if (!(next[0] >= 0 && next[0] < 1 && next[1] >= 0 && next[1] < 1)) break;
        const double delta = std::abs(next[0] - xy[0]) + std::abs(next[1] - xy[1]);
        xy = next;
        if (delta < 1e-7) break;
    }
    return xy;
}

std::optional<Mat3> camera_to_xyz_matrix(const RawImage& raw, const Vec3& n) {
    const double mx = std::max({n[0], n[1], n[2]});
    if (!(n[0] > 0 && n[1] > 0 && n[2] > 0 && mx > 0)) return std::nullopt;
    const Vec3 nh{n[0] / mx, n[1] / mx, n[2] / mx};
    const Xy xy = white_xy_from_neutral(raw, n);
    auto c = calibration_at_temperature(raw, cct_from_xy(xy[0], xy[1]));
    if (!c) return std::nullopt;
    Mat3 m{};
    if (c->has_forward_matrix) {
        auto ai = mat3_inverse(c->ab_cc);
        if (!ai) return std::nullopt;
        const Vec3 r = mat3_apply(*ai, n);
        if (!(r[0] > 0 && r[1] > 0 && r[2] > 0)) return std::nullopt;
        m = mat3_mul(mat3_mul(c->forward_matrix, diag({1 / r[0], 1 / r[1], 1 / r[2]})), *ai);
    } else {
        auto xi = mat3_inverse(c->xyz_to_camera);
        if (!xi) return std::nullopt;
        m = mat3_mul(bradford_adaptation(white_of(xy), kD50White), *xi);
    }
    Mat3 nm = mat3_mul(m, diag(nh));
    const double s = nm[3] + nm[4] + nm[5];
    if (!(s > 1e-9) || !std::isfinite(s)) return std::nullopt;
    for (double& v : nm) v /= s;
    return nm;
}

Mat3 rgb_to_xyz_matrix(const std::array<Xy, 3>& p, Xy white) {
    Mat3 pm{};
    for (int i = 0; i < 3; ++i) {
        const Vec3 col = white_of(p[i]);
        pm[i] = col[0];
        pm[3 + i] = col[1];
        pm[6 + i] = col[2];
    }
    auto pi = mat3_inverse(pm);
    if (!pi) return kIdentity;
    return mat3_mul(pm, diag(mat3_apply(*pi, white_of(white))));
}

Mat3 bradford_adaptation(const Vec3& s, const Vec3& d) {
    auto bi = mat3_inverse(kBradford);
    if (!bi) return kIdentity;
    const Vec3 rs = mat3_apply(kBradford, s), rd = mat3_apply(kBradford, d);
    for (double v : rs)
        if (std::abs(v) < 1e-9) return kIdentity;
    return mat3_mul(mat3_mul(*bi, diag({rd[0] / rs[0], rd[1] / rs[1], rd[2] / rs[2]})), kBradford);
}

Mat3 srgb_to_xyz_d50() {
    return mat3_mul(bradford_adaptation(white_of(kD65xy), white_of(kD50xy)),
                    rgb_to_xyz_matrix({Xy{0.64, 0.33}, Xy{0.30, 0.60}, Xy{0.15, 0.06}}, kD65xy));
}

Mat3 xyz_d50_to_prophoto() {
    return mat3_inverse(rgb_to_xyz_matrix({Xy{0.7347, 0.2653}, Xy{0.1596, 0.8404}, Xy{0.0366, 0.0001}}, kD50xy))
        .value_or(kIdentity);
}

}  // namespace lf::raw
