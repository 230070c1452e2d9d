#pragma once
// Colour-model conversions. Every conversion between colour modes goes through
// sRGB: encoded (not linear) f32 red, green, blue, nominally 0..1. Only the
// functions that say so clamp; everything else passes values outside 0..1
// (from F32 rasters) through.
//
// The arithmetic is single precision with the operand grouping written in the
// definitions: results are bit-for-bit reproducible and other code (the GPU
// kernels, stored test images) depends on that.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "color/pixel_format.h"

namespace lf::color {

// sRGB transfer function, linear -> encoded. Negative values stay negative
// (linear segment); values above 1 follow the power segment.
float srgb_encode(float linear) noexcept;
// sRGB transfer function, encoded -> linear.
float srgb_decode(float encoded) noexcept;

// Grey level of an sRGB colour with the weights 0.299, 0.587, 0.114; not clamped.
inline float srgb_to_gray(float r, float g, float b) noexcept { return (0.299f * r + 0.587f * g) + 0.114f * b; }

// CIE L*a*b* (D50 white; L in 0..100, a and b in their natural units) to sRGB,
// clamped into the sRGB gamut before encoding. A NaN passes the clamp.
std::array<float, 3> lab_to_srgb_clamped(float L, float a, float b) noexcept;
// As lab_to_srgb_clamped without the clamp: out-of-gamut colours keep values
// outside 0..1; a non-finite channel becomes 0.
std::array<float, 3> lab_to_srgb(float L, float a, float b) noexcept;
// sRGB (unclamped) to L*a*b* (D50).
std::array<float, 3> srgb_to_lab(float r, float g, float b) noexcept;

// CMYK ink amounts to sRGB, and back. These use the calling thread's CMYK
// transforms, else the process-wide default transforms, else the closed-form
// formulas below (see color/cmyk_transforms.h). A transform gets cmyk_to_srgb's
// values unclamped and srgb_to_cmyk's clamped to 0..1 (a NaN passes); the
// formulas get both unclamped.
std::array<float, 3> cmyk_to_srgb(std::array<float, 4> cmyk);
std::array<float, 4> srgb_to_cmyk(std::array<float, 3> rgb);

// The closed-form fallbacks, on unclamped values:
//   R = (1 - c)(1 - k), G = (1 - m)(1 - k), B = (1 - y)(1 - k);
//   k = 1 - max(r, g, b) (a NaN operand ignored); (0, 0, 0, 1) when k >= 0.999999,
//   else C = (1 - r - k) / (1 - k) and likewise M, Y.
std::array<float, 3> cmyk_to_srgb_formula(std::array<float, 4> cmyk) noexcept;
std::array<float, 4> srgb_to_cmyk_formula(std::array<float, 3> rgb) noexcept;

// One pixel's normalised channel values in `format` to sRGB plus straight alpha
// (1 when the format has none). Lab is clamped into the sRGB gamut; grey, RGB
// and Multichannel values pass through. `values` must hold every channel of the
// format (alpha included); fewer is an index failure.
std::array<float, 4> pixel_to_srgb(PixelFormat format, std::span<const float> values);

// sRGB plus alpha to the channel values of `format`: 1, 3 or 4 colour values,
// then the alpha when the format has one. Bitmap gets a plain grey level (no
// threshold); Lab is stored as L/100, (a+128)/255, (b+128)/255, not clamped.
std::vector<float> srgb_to_pixel(PixelFormat format, std::array<float, 4> rgba);

// The values of srgb_to_pixel for a format of `mode` with or without alpha,
// written into the caller's buffer; returns how many were written (at most 5).
std::size_t srgb_to_channels(bool alpha, ColorMode mode, std::array<float, 4> rgba, std::span<float, 8> out);

}  // namespace lf::color
