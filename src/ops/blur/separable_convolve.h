#pragma once
// Exact separable convolution with explicit taps (small Gaussian and box
// radii, the sharpen filters' blurred copy). Pixels outside the image are
// transparent black.

#include <span>
#include <vector>

#include "geom/rect.h"
#include "ops/filter/float_image.h"

namespace lf::ops {

// Normalised Gaussian taps for sigma: [1] below 0.05 (and for NaN), else
// exp(-i^2 / (2 sigma^2)) for i = -ceil(3 sigma) .. ceil(3 sigma). Sigma
// above the Gaussian Blur range is taken at its maximum.
std::vector<float> gaussian_taps(float sigma);

// The target's pixels convolved with `horizontal` along rows, then with
// `vertical` along columns (odd tap counts, centred). With `alpha` colour is
// blurred premultiplied and divided by the blurred alpha (colour 0 where that
// alpha is at most 1e-7). Rows run in bands of 64 on the worker pool.
std::vector<float> separable_convolve(const FloatImage& image, const geom::Rect& target,
                                      std::span<const float> horizontal, std::span<const float> vertical,
                                      bool alpha);

}  // namespace lf::ops
