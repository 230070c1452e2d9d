#include "ops/blur/separable_convolve.h"

#include <algorithm>
#include <cmath>

#include "core/panic.h"
#include "core/parallel.h"
#include "ops/blur/box_engine.h"

namespace lf::ops {
namespace {

constexpr std::size_t kBandRows = 64;

std::int32_t sat32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

std::vector<float> gaussian_taps(float sigma) {
    if (!(sigma >= 0.05f)) return {1.0f};
    const double s = std::min(sigma, kMaxGaussianRadius);
    const std::int32_t r = static_cast<std::int32_t>(std::ceil(3.0 * s));
    std::vector<double> w(2 * static_cast<std::size_t>(r) + 1);
    double sum = 0.0;
    for (std::int32_t i = -r; i <= r; ++i) {
        w[static_cast<std::size_t>(i + r)] = std::exp(-double(i) * i / (2.0 * s * s));
        sum += w[static_cast<std::size_t>(i + r)];
    }
    std::vector<float> taps(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) taps[i] = static_cast<float>(w[i] / sum);
    return taps;
}

std::vector<float> separable_convolve(const FloatImage& image, const geom::Rect& target,
                                      std::span<const float> horizontal, std::span<const float> vertical,
                                      bool alpha) {
    if (horizontal.empty() || vertical.empty()) panic("convolution needs taps");
    check_eq(image.data.size(), image.channels * static_cast<std::size_t>(image.rect.area()),
             "float image length mismatch");
    const std::size_t c = image.channels;
    const std::size_t w = static_cast<std::size_t>(target.width());
    const std::size_t h = static_cast<std::size_t>(target.height());
    std::vector<float> out(w * h * c, 0.0f);
    if (out.empty()) return out;
    const std::size_t nh = horizontal.size();
    const std::size_t nv = vertical.size();
    const std::int64_t hh = static_cast<std::int64_t>(nh >> 1);
    const std::int64_t hv = static_cast<std::int64_t>(nv >> 1);
    const std::size_t row = w * c;
    const std::size_t scratch_row = (w + 2 * static_cast<std::size_t>(hh)) * c;
    core::parallel_chunks(h, kBandRows, [&](std::size_t, std::size_t r0, std::size_t r1) {
        const std::size_t rows = r1 - r0 + 2 * static_cast<std::size_t>(hv);
        const geom::Rect region{sat32(target.x0 - hh), sat32(target.y0 + static_cast<std::int64_t>(r0) - hv),
                                sat32(target.x1 + hh), sat32(target.y0 + static_cast<std::int64_t>(r1) + hv)};
        std::vector<float> scratch = crop_float_image_premultiplied(image, region, alpha && c > 1);
        if (scratch.size() != rows * scratch_row) panic("convolution region out of range");
        std::vector<float> pass(rows * row, 0.0f);
        for (std::size_t y = 0; y < rows; ++y) {
            float* o = pass.data() + y * row;
            const float* s = scratch.data() + y * scratch_row;
            for (std::size_t k = 0; k < nh; ++k) {
                const float t = horizontal[k];
                const float* sk = s + k * c;
                for (std::size_t i = 0; i < row; ++i) o[i] += t * sk[i];
            }
        }
        for (std::size_t y = r0; y < r1; ++y) {
            float* o = out.data() + y * row;
            const float* p = pass.data() + (y - r0) * row;
            for (std::size_t k = 0; k < nv; ++k) {
                const float t = vertical[k];
                const float* pk = p + k * row;
                for (std::size_t i = 0; i < row; ++i) o[i] += t * pk[i];
            }
            if (alpha && c > 1) {
                for (std::size_t i = 0; i < row; i += c) {
                    const float a = o[i + c - 1];
                    for (std::size_t j = 0; j + 1 < c; ++j) o[i + j] = a > 1e-7f ? o[i + j] / a : 0.0f;
                }
            }
        }
    });
    return out;
}

}  // namespace lf::ops
