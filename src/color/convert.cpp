#include "color/convert.h"

#include <cmath>

#include "core/panic.h"

namespace lf::color {

float srgb_encode(float v) noexcept {
    if (v <= 0.0031308f) return 12.92f * v;
    return 1.055f * std::pow(v, 0.41666666f) - 0.055f;
}

float srgb_decode(float v) noexcept {
    if (v <= 0.04045f) return v / 12.92f;
    return std::pow((v + 0.055f) / 1.055f, 2.4f);
}

namespace {

// 6/29, 4/29 and 3 (6/29)^2 as f32.
constexpr float kLabEpsilonF = 0.20689656f;
constexpr float kLabOffset = 0.13793103f;
constexpr float kLabSlope = 0.12841856f;
// (6/29)^3 as f32.
constexpr float kLabEpsilon = 0.008856453f;
// D50 white as the Bradford-adapted sRGB matrices below were derived with it.
// The ICC pipeline's Lab/XYZ stages (cms/pipeline.cpp) use the profile
// connection white (0.9642, 1, 0.8249) instead, as profiles and LittleCMS do.
// The two whites differ in the fifth digit, and each conversion must match
// its own reference bit for bit, so both are kept.
constexpr float kWhiteX = 0.96422f;
constexpr float kWhiteZ = 0.82521f;

inline float lab_finv(float t) noexcept { return t > kLabEpsilonF ? t * t * t : (t - kLabOffset) * kLabSlope; }

inline float lab_f(float t) noexcept { return t > kLabEpsilon ? std::cbrt(t) : t / kLabSlope + kLabOffset; }

// Lab (D50) to linear sRGB through XYZ with the Bradford-adapted D50 matrix.
inline std::array<float, 3> lab_to_linear_srgb(float L, float a, float b) noexcept {
    const float fy = (L + 16.0f) / 116.0f;
    const float fx = fy + a / 500.0f;
    const float fz = fy - b / 200.0f;
    const float Y = lab_finv(fy);
    const float X = lab_finv(fx) * kWhiteX;
    const float Z = lab_finv(fz) * kWhiteZ;
    const float R = (-1.616867f * Y + 3.133856f * X) - 0.490615f * Z;
    const float G = 0.033454f * Z + (1.916142f * Y - 0.978768f * X);
    const float B = (-0.228991f * Y + 0.071945f * X) + 1.405243f * Z;
    return {R, G, B};
}

// Clamp to 0..1 letting a NaN through.
inline float clamp01(float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

inline void require_values(PixelFormat format, std::span<const float> values) {
    const std::size_t needed = format.channel_count();
    if (values.size() < needed) panic_index(needed - 1, values.size());
}

}  // namespace

std::array<float, 3> lab_to_srgb_clamped(float L, float a, float b) noexcept {
    const auto lin = lab_to_linear_srgb(L, a, b);
    return {srgb_encode(clamp01(lin[0])), srgb_encode(clamp01(lin[1])), srgb_encode(clamp01(lin[2]))};
}

std::array<float, 3> lab_to_srgb(float L, float a, float b) noexcept {
    const auto lin = lab_to_linear_srgb(L, a, b);
    std::array<float, 3> out;
    for (int i = 0; i < 3; ++i) out[i] = std::isfinite(lin[i]) ? srgb_encode(lin[i]) : 0.0f;
    return out;
}

std::array<float, 3> srgb_to_lab(float r, float g, float b) noexcept {
    const float R = srgb_decode(r);
    const float G = srgb_decode(g);
    const float B = srgb_decode(b);
    const float X = (0.14308f * B + (0.385064f * G + 0.436074f * R)) / kWhiteX;
    const float Y = 0.060618f * B + (0.716878f * G + 0.222504f * R);
    const float Z = ((0.097104f * G + 0.013932f * R) + 0.714173f * B) / kWhiteZ;
    const float fx = lab_f(X);
    const float fy = lab_f(Y);
    const float fz = lab_f(Z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

std::array<float, 3> cmyk_to_srgb_formula(std::array<float, 4> v) noexcept {
    const float k = 1.0f - v[3];
    return {(1.0f - v[0]) * k, (1.0f - v[1]) * k, (1.0f - v[2]) * k};
}

std::array<float, 4> srgb_to_cmyk_formula(std::array<float, 3> v) noexcept {
    // fmax ignores a NaN operand in favour of the other.
    const float mx = std::fmax(std::fmax(v[0], v[1]), v[2]);
    const float k = 1.0f - mx;
    if (k >= 0.999999f) return {0.0f, 0.0f, 0.0f, 1.0f};
    const float d = 1.0f - k;
    return {(1.0f - v[0] - k) / d, (1.0f - v[1] - k) / d, (1.0f - v[2] - k) / d, k};
}

std::array<float, 4> pixel_to_srgb(PixelFormat format, std::span<const float> values) {
    require_values(format, values);
    const float alpha = format.alpha ? values[format.color_channels()] : 1.0f;
    switch (format.mode) {
        case ColorMode::Bitmap:
        case ColorMode::Grayscale:
        case ColorMode::Duotone: return {values[0], values[0], values[0], alpha};
        case ColorMode::Indexed:
        case ColorMode::Rgb:
        case ColorMode::Multichannel: return {values[0], values[1], values[2], alpha};
        case ColorMode::Cmyk: {
            const auto rgb = cmyk_to_srgb({values[0], values[1], values[2], values[3]});
            return {rgb[0], rgb[1], rgb[2], alpha};
        }
        case ColorMode::Lab: {
            const auto rgb =
                lab_to_srgb_clamped(values[0] * 100.0f, values[1] * 255.0f - 128.0f, values[2] * 255.0f - 128.0f);
            return {rgb[0], rgb[1], rgb[2], alpha};
        }
    }
    return {values[0], values[0], values[0], alpha};
}

std::size_t srgb_to_channels(bool alpha, ColorMode mode, std::array<float, 4> rgba, std::span<float, 8> out) {
    std::size_t n = 0;
    switch (mode) {
        case ColorMode::Bitmap:
        case ColorMode::Grayscale:
        case ColorMode::Duotone: out[n++] = srgb_to_gray(rgba[0], rgba[1], rgba[2]); break;
        case ColorMode::Indexed:
        case ColorMode::Rgb:
        case ColorMode::Multichannel:
            out[n++] = rgba[0];
            out[n++] = rgba[1];
            out[n++] = rgba[2];
            break;
        case ColorMode::Cmyk: {
            const auto cmyk = srgb_to_cmyk({rgba[0], rgba[1], rgba[2]});
            for (float v : cmyk) out[n++] = v;
            break;
        }
        case ColorMode::Lab: {
            const auto lab = srgb_to_lab(rgba[0], rgba[1], rgba[2]);
            out[n++] = lab[0] / 100.0f;
            out[n++] = (lab[1] + 128.0f) / 255.0f;
            out[n++] = (lab[2] + 128.0f) / 255.0f;
            break;
        }
    }
    if (alpha) out[n++] = rgba[3];
    return n;
}

std::vector<float> srgb_to_pixel(PixelFormat format, std::array<float, 4> rgba) {
    float buf[8];
    const std::size_t n = srgb_to_channels(format.alpha, format.mode, rgba, std::span<float, 8>(buf));
    return std::vector<float>(buf, buf + n);
}

}  // namespace lf::color
