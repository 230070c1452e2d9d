#pragma once
// Unsharp Mask, Smart Sharpen and High Pass: each pixel against a Gaussian-
// blurred copy of the image. Parameters are held to the filters' ranges here,
// since smart filters and presets bring them back from files.

#include <vector>

#include "geom/rect.h"
#include "ops/filter/float_image.h"

namespace lf::ops {

// Ranges of the parameters as the kernels take them.
inline constexpr float kMaxSharpenAmount = 500.0f;
inline constexpr float kMaxSharpenRadius = 1000.0f;
inline constexpr float kMaxSmartSharpenRadius = 64.0f;

// The target's pixels blurred as the sharpen filters see them: exact
// Gaussian taps (zero outside the image) up to sigma 4, above it the three
// boxes of Gaussian Blur (edges of the image repeat), so a radius of 1000
// costs no more per pixel than a radius of 5.
std::vector<float> sharpen_blurred_copy(const FloatImage& image, const geom::Rect& target, bool alpha,
                                        float radius);

// v + amount / 100 * (v - blurred) where threshold / 255 <= |v - blurred| + 1e-6.
// amount 0..500, radius 0..1000, threshold 0..255; NaN amount or radius
// changes nothing, a NaN threshold counts as 0.
std::vector<float> unsharp_mask(const FloatImage& image, const geom::Rect& target, bool alpha, float amount,
                                float radius, float threshold);

// v + d * amount / 100 * (1 - exp(-40 |d|) * reduce_noise / 100), d = v - blurred.
// amount 0..500, radius 0..64, reduce_noise 0..100 (NaN as 0).
std::vector<float> smart_sharpen(const FloatImage& image, const geom::Rect& target, bool alpha, float amount,
                                 float radius, float reduce_noise);

// (v - blurred) + 0.5; radius 0..1000 (NaN as 0).
std::vector<float> high_pass(const FloatImage& image, const geom::Rect& target, bool alpha, float radius);

}  // namespace lf::ops
