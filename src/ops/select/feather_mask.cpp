#include "ops/select/feather_mask.h"

#include <algorithm>
#include <cmath>

#include "core/parallel.h"
#include "ops/select/selection_blur.h"
#include "ops/select/smooth_mask.h"

namespace lf::ops::select {

double feather_sigma(float radius) {
    if (std::isnan(radius) || radius <= 0.0f) return 0.0;
    if (std::isinf(radius)) return 100000.0;
    return std::min(static_cast<double>(radius) * 0.5, 100000.0);
}

std::int64_t feather_margin(float radius) {
    return static_cast<std::int64_t>(std::ceil(3.0 * feather_sigma(radius)));
}

std::vector<float> feather_mask(std::span<const float> coverage, std::size_t width, std::size_t height, float radius) {
    const std::size_t count = width * height;
    std::vector<float> out(coverage.begin(), coverage.end());
    const double sigma = feather_sigma(radius);
    if (count == 0 || coverage.size() != count || count / height != width || sigma < 0.1) return out;
    std::size_t b[4];
    if (!coverage_bounds(coverage, width, height, b)) return out;
    const std::size_t m = static_cast<std::size_t>(feather_margin(radius));
    const std::size_t rx0 = b[0] > m ? b[0] - m : 0, ry0 = b[1] > m ? b[1] - m : 0;
    const std::size_t rx1 = std::min(width, b[2] + m), ry1 = std::min(height, b[3] + m);
    const std::size_t rw = rx1 - rx0, rh = ry1 - ry0, bh = b[3] - b[1];
    const SelectionBlurKernel row_kernel = selection_blur_kernel(sigma, m, rw);
    const SelectionBlurKernel col_kernel = selection_blur_kernel(sigma, m, rh);
    std::vector<float> mid(bh * rw);
    core::parallel_chunks(bh, 8, [&](std::size_t, std::size_t j0, std::size_t j1) {
        for (std::size_t j = j0; j < j1; ++j)
            blur_line(row_kernel, coverage.subspan((b[1] + j) * width + rx0, rw), std::span<float>(mid).subspan(j * rw, rw));
    });
    std::fill(out.begin(), out.end(), 0.0f);
    core::parallel_chunks(rw, 64, [&](std::size_t, std::size_t c0, std::size_t c1) {
        std::vector<float> line(rh), filtered(rh);
        for (std::size_t x = c0; x < c1; ++x) {
            std::fill(line.begin(), line.end(), 0.0f);
            for (std::size_t j = 0; j < bh; ++j) line[b[1] - ry0 + j] = mid[j * rw + x];
            blur_line(col_kernel, line, filtered);
            for (std::size_t y = 0; y < rh; ++y) {
                const float v = filtered[y];
                out[(ry0 + y) * width + rx0 + x] = std::abs(v) < 1e-7f ? 0.0f : v;
            }
        }
    });
    return out;
}

}  // namespace lf::ops::select
