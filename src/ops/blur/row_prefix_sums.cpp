#include "ops/blur/row_prefix_sums.h"

#include <algorithm>

#include "core/panic.h"

namespace lf::ops {

std::size_t RowPrefixSums::height() const {
    const std::size_t per_row = channels * (width + 1);
    return per_row == 0 ? 0 : values.size() / per_row;
}

void RowPrefixSums::span_mean(const SpanKernel& kernel, std::int64_t x, std::int64_t y,
                              std::span<double> out) const {
    if (channels > 8) panic("prefix sums take at most 8 channels");
    if (out.size() < channels) panic("span mean output shorter than the channels");
    double acc[8] = {};
    const std::int64_t h = static_cast<std::int64_t>(height());
    const std::int64_t w = static_cast<std::int64_t>(width);
    for (const Span& s : kernel.spans) {
        const std::int64_t g = y + s.dy;
        if (g < 0 || g >= h) continue;
        const std::int64_t hi = std::clamp<std::int64_t>(x + s.b + 1, 0, w);
        const std::int64_t lo = std::clamp<std::int64_t>(x + s.a, 0, w);
        const double* row = values.data() + static_cast<std::size_t>(g) * (width + 1) * channels;
        for (std::size_t c = 0; c < channels; ++c) {
            acc[c] += row[static_cast<std::size_t>(hi) * channels + c] - row[static_cast<std::size_t>(lo) * channels + c];
        }
    }
    for (std::size_t c = 0; c < channels; ++c) out[c] = acc[c] / kernel.weight;
}

RowPrefixSums row_prefix_sums(std::span<const float> pixels, std::size_t width, std::size_t height,
                              std::size_t channels) {
    check_eq(pixels.size(), width * height * channels, "prefix sum source length mismatch");
    if (channels > 8) panic("prefix sums take at most 8 channels");
    RowPrefixSums t{std::vector<double>(height * (width + 1) * channels, 0.0), width, channels};
    for (std::size_t y = 0; y < height; ++y) {
        double* row = t.values.data() + y * (width + 1) * channels;
        const float* src = pixels.data() + y * width * channels;
        for (std::size_t x = 0; x < width; ++x) {
            for (std::size_t c = 0; c < channels; ++c) {
                row[(x + 1) * channels + c] = row[x * channels + c] + double(src[x * channels + c]);
            }
        }
    }
    return t;
}

}  // namespace lf::ops
