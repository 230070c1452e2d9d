#include "ops/blur/blur_filters.h"

#include <algorithm>
#include <cmath>

#include "core/saturate.h"
#include "ops/blur/box_engine.h"
#include "ops/blur/separable_convolve.h"

namespace lf::ops {

std::vector<float> gaussian_blur(const FloatImage& image, const geom::Rect& target, bool alpha, float radius) {
    if (auto plan = blur_box_plan(0, radius)) return box_blur_float_image(image, target, alpha, *plan);
    const auto taps = gaussian_taps(radius);
    return separable_convolve(image, target, taps, taps, alpha);
}

std::vector<float> box_blur(const FloatImage& image, const geom::Rect& target, bool alpha, float radius) {
    if (auto plan = blur_box_plan(1, radius)) return box_blur_float_image(image, target, alpha, *plan);
    const float r = radius > 0.0f ? std::min(radius, kMaxBoxRadius) : 0.0f;
    const std::size_t n = saturating_round<std::size_t>(r);
    const std::vector<float> taps(2 * n + 1, 1.0f / static_cast<float>(2 * n + 1));
    return separable_convolve(image, target, taps, taps, alpha);
}

}  // namespace lf::ops
