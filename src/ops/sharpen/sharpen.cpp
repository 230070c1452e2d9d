#include "ops/sharpen/sharpen.h"

#include <algorithm>
#include <cmath>

#include "core/parallel.h"
#include "ops/blur/box_engine.h"
#include "ops/blur/separable_convolve.h"

namespace lf::ops {
namespace {

constexpr std::size_t kRowsPerItem = 64;

// x held to lo..hi; NaN gives `nan_value`.
float held(float x, float lo, float hi, float nan_value) { return x == x ? std::clamp(x, lo, hi) : nan_value; }

// Applies `f(v, d)` to every colour sample of the target, d = v - blurred;
// with alpha, transparent pixels and the alpha channel stay as they are.
template <class F>
std::vector<float> against_blur(const FloatImage& image, const geom::Rect& target, bool alpha, float radius,
                                F f) {
    std::vector<float> out = crop_float_image(image, target);
    const std::vector<float> blurred = sharpen_blurred_copy(image, target, alpha, radius);
    const std::size_t c = image.channels;
    if (c == 0 || out.empty()) return out;
    const std::size_t colour = alpha ? c - 1 : c;
    const std::size_t row = static_cast<std::size_t>(target.width()) * c;
    core::parallel_chunks(static_cast<std::size_t>(target.height()), kRowsPerItem,
                          [&](std::size_t, std::size_t y0, std::size_t y1) {
                              for (std::size_t i = y0 * row; i < y1 * row; i += c) {
                                  if (alpha && !(out[i + c - 1] > 0.0f)) continue;
                                  for (std::size_t j = 0; j < colour; ++j) {
                                      const float v = out[i + j];
                                      out[i + j] = f(v, v - blurred[i + j]);
                                  }
                              }
                          });
    return out;
}

}  // namespace

std::vector<float> sharpen_blurred_copy(const FloatImage& image, const geom::Rect& target, bool alpha,
                                        float radius) {
    if (auto plan = blur_box_plan(0, radius)) return box_blur_float_image(image, target, alpha, *plan);
    const auto taps = gaussian_taps(radius);
    // One tap blurs nothing: the pixels themselves, without the round trip
    // through premultiplied colour that would move them by an ulp.
    if (taps.size() == 1) return crop_float_image(image, target);
    return separable_convolve(image, target, taps, taps, alpha);
}

std::vector<float> unsharp_mask(const FloatImage& image, const geom::Rect& target, bool alpha, float amount,
                                float radius, float threshold) {
    const float k = held(amount, 0.0f, kMaxSharpenAmount, 0.0f) / 100.0f;
    const float r = held(radius, 0.0f, kMaxSharpenRadius, 0.0f);
    const float t = held(threshold, 0.0f, 255.0f, 0.0f) / 255.0f;
    return against_blur(image, target, alpha, r, [k, t](float v, float d) {
        return t <= std::fabs(d) + 1e-6f ? v + k * d : v;
    });
}

std::vector<float> smart_sharpen(const FloatImage& image, const geom::Rect& target, bool alpha, float amount,
                                 float radius, float reduce_noise) {
    const float k = held(amount, 0.0f, kMaxSharpenAmount, 0.0f) / 100.0f;
    const float r = held(radius, 0.0f, kMaxSmartSharpenRadius, 0.0f);
    const float n = held(reduce_noise, 0.0f, 100.0f, 0.0f) / 100.0f;
    return against_blur(image, target, alpha, r, [k, n](float v, float d) {
        return v + d * k * (1.0f - std::exp(-40.0f * std::fabs(d)) * n);
    });
}

std::vector<float> high_pass(const FloatImage& image, const geom::Rect& target, bool alpha, float radius) {
    const float r = held(radius, 0.0f, kMaxSharpenRadius, 0.0f);
    return against_blur(image, target, alpha, r, [](float, float d) { return d + 0.5f; });
}

}  // namespace lf::ops
