#include "ops/select/smooth_mask.h"

#include <algorithm>
#include <cmath>

#include "core/parallel.h"

namespace lf::ops::select {

float smooth_contrast(float v) { return std::clamp((v - 0.5f) * 4.0f + 0.5f, 0.0f, 1.0f); }

std::size_t smooth_box_radius(float radius) {
    constexpr std::size_t kMax = std::size_t{1} << 24;
    if (std::isnan(radius) || radius <= 0.0f) return 0;
    if (std::isinf(radius)) return kMax;
    const double r = std::round(static_cast<double>(radius));  // half away from zero
    return std::min(static_cast<std::size_t>(std::min(r, static_cast<double>(kMax))), kMax);
}

bool coverage_bounds(std::span<const float> coverage, std::size_t width, std::size_t height, std::size_t out[4]) {
    std::size_t x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            if (coverage[y * width + x] != 0.0f) {  // NaN is not 0
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    if (x1 == 0) return false;
    out[0] = x0;
    out[1] = y0;
    out[2] = x1;
    out[3] = y1;
    return true;
}

std::vector<float> smooth_mask(std::span<const float> coverage, std::size_t width, std::size_t height, float radius) {
    const std::size_t count = width * height;
    if (count == 0 || coverage.size() != count || (height != 0 && count / height != width)) {
        std::vector<float> out(coverage.begin(), coverage.end());
        for (float& v : out) v = smooth_contrast(v);
        return out;
    }
    const std::size_t r = smooth_box_radius(radius);
    std::vector<float> out(count, 0.0f);
    std::size_t b[4];
    if (!coverage_bounds(coverage, width, height, b)) return out;
    const auto grow_lo = [&](std::size_t v) { return v > r + 1 ? v - (r + 1) : 0; };
    const std::size_t rx0 = grow_lo(b[0]), ry0 = grow_lo(b[1]);
    const std::size_t rx1 = std::min(width, b[2] + r + 1), ry1 = std::min(height, b[3] + r + 1);
    const std::size_t rw = rx1 - rx0, rh = ry1 - ry0;
    const double window = 2.0 * static_cast<double>(r) + 1.0;
    // Rows of the region after the horizontal pass; rows outside the bounds stay 0.
    std::vector<float> mid(rw * rh, 0.0f);
    const auto clamp_index = [](std::int64_t i, std::size_t n) {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, static_cast<std::int64_t>(n) - 1));
    };
    core::parallel_chunks(b[3] - b[1], 16, [&](std::size_t, std::size_t j0, std::size_t j1) {
        for (std::size_t j = j0; j < j1; ++j) {
            const std::size_t y = b[1] + j;
            const float* src = coverage.data() + y * width + rx0;
            float* dst = mid.data() + (y - ry0) * rw;
            if (r == 0) {
                std::copy_n(src, rw, dst);
                continue;
            }
            const auto ri = static_cast<std::int64_t>(r);
            double sum = 0;
            for (std::int64_t k = -ri; k <= ri; ++k) sum += src[clamp_index(k, rw)];
            for (std::size_t x = 0; x < rw; ++x) {
                dst[x] = static_cast<float>(sum / window);
                const auto xi = static_cast<std::int64_t>(x);
                sum += src[clamp_index(xi + ri + 1, rw)];
                sum -= src[clamp_index(xi - ri, rw)];
            }
        }
    });
    core::parallel_chunks(rw, 64, [&](std::size_t, std::size_t c0, std::size_t c1) {
        const auto ri = static_cast<std::int64_t>(r);
        for (std::size_t x = c0; x < c1; ++x) {
            const auto at = [&](std::int64_t y) { return static_cast<double>(mid[clamp_index(y, rh) * rw + x]); };
            double sum = 0;
            for (std::int64_t k = -ri; k <= ri; ++k) sum += at(k);
            for (std::size_t y = 0; y < rh; ++y) {
                const float v = r == 0 ? mid[y * rw + x] : static_cast<float>(sum / window);
                out[(ry0 + y) * width + rx0 + x] = smooth_contrast(v);
                const auto yi = static_cast<std::int64_t>(y);
                sum += at(yi + ri + 1);
                sum -= at(yi - ri);
            }
        }
    });
    return out;
}

}  // namespace lf::ops::select
