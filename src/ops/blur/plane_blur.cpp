#include "ops/blur/plane_blur.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/panic.h"
#include "core/parallel.h"
#include "ops/blur/box_engine.h"

namespace lf::ops {
namespace {

std::size_t clamp_index(std::int64_t i, std::size_t n) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, static_cast<std::int64_t>(n) - 1));
}

void check_plane(std::span<const float> plane, std::size_t width, std::size_t height) {
    check_eq(plane.size(), width * height, "plane length mismatch");
}

// Runs `row_pass(in_row, out_row)` over the rows of a width x height plane.
template <class Pass>
std::vector<float> rows(std::span<const float> plane, std::size_t width, std::size_t height, Pass pass) {
    std::vector<float> out(plane.size(), 0.0f);
    if (width == 0) return out;
    core::parallel_for(height, [&](std::size_t y) {
        pass(plane.subspan(y * width, width), std::span<float>(out).subspan(y * width, width));
    });
    return out;
}

}  // namespace

void border_box_row(const BorderBoxRows& env, std::size_t row, std::span<float> out) {
    if (env.x1 <= env.x0 || env.mask_width == 0) return;
    const std::size_t n = env.x1 - env.x0;
    const std::size_t start = (env.first_row + row) * env.mask_width + env.x0;
    if (env.x1 > env.mask_width || start + n > env.mask.size() || out.size() < n) return;
    const float* s = env.mask.data() + start;
    const std::int64_t r = env.radius;
    if (r == 0) {
        std::copy_n(s, n, out.begin());
        return;
    }
    const std::size_t m = std::min<std::size_t>(n - 1, env.radius);
    double sum = double(s[0]) * double(r);
    for (std::size_t k = 0; k <= m; ++k) sum += s[k];
    sum += double(s[n - 1]) * double(std::size_t(r) - m);
    const double factor = 1.0 / double(2 * r + 1);
    for (std::size_t x = 0; x < n; ++x) {
        out[x] = static_cast<float>(sum * factor);
        const std::int64_t xi = static_cast<std::int64_t>(x);
        sum += double(s[clamp_index(xi + r + 1, n)]) - double(s[clamp_index(xi - r, n)]);
    }
}

void box_blur_row(std::span<const float> row, std::uint32_t radius, double factor, std::span<float> out) {
    const std::size_t n = row.size();
    if (n == 0) return;
    check_eq(out.size(), n, "row length mismatch");
    const std::int64_t r = radius;
    double sum = 0.0;
    for (std::int64_t k = -r; k <= r; ++k) sum += row[clamp_index(k, n)];
    out[0] = static_cast<float>(sum * factor);
    for (std::size_t x = 1; x < n; ++x) {
        const std::int64_t xi = static_cast<std::int64_t>(x);
        sum += double(row[clamp_index(xi + r, n)]) - double(row[clamp_index(xi - r - 1, n)]);
        out[x] = static_cast<float>(sum * factor);
    }
}

void gather_column(std::span<const float> plane, std::size_t width, std::size_t column, std::span<float> out) {
    for (std::size_t j = 0; j < out.size(); ++j) out[j] = plane[column + j * width];
}

void convolve_row_13(std::span<const float> row, std::span<const double> taps, std::span<float> out) {
    const std::size_t n = row.size();
    check_eq(out.size(), n, "row length mismatch");
    for (std::size_t x = 0; x < n; ++x) {
        double sum = 0.0;
        for (std::size_t k = 0; k < taps.size(); ++k) {
            sum += double(row[clamp_index(static_cast<std::int64_t>(x) - 6 + static_cast<std::int64_t>(k), n)]) *
                   taps[k];
        }
        out[x] = static_cast<float>(sum);
    }
}

std::vector<float> transpose_plane(std::span<const float> plane, std::size_t width, std::size_t height) {
    check_plane(plane, width, height);
    std::vector<float> out(plane.size(), 0.0f);
    if (height == 0) return out;
    core::parallel_for(width, [&](std::size_t i) {
        gather_column(plane, width, i, std::span<float>(out).subspan(i * height, height));
    });
    return out;
}

std::vector<float> box_blur_plane(std::span<const float> plane, std::size_t width, std::size_t height,
                                  std::uint32_t radius) {
    check_plane(plane, width, height);
    if (radius == 0) return {plane.begin(), plane.end()};
    const double factor = 1.0 / (2.0 * radius + 1.0);
    auto pass = [&](std::span<const float> in, std::span<float> out) { box_blur_row(in, radius, factor, out); };
    const auto h = rows(plane, width, height, pass);
    const auto t = transpose_plane(h, width, height);
    const auto v = rows(t, height, width, pass);
    return transpose_plane(v, height, width);
}

std::vector<float> gaussian_blur_plane_13(std::span<const float> plane, std::size_t width, std::size_t height,
                                          double sigma) {
    check_plane(plane, width, height);
    if (!(sigma > 0.0)) return {plane.begin(), plane.end()};
    std::vector<double> taps(13);
    for (int o = -6; o <= 6; ++o) {
        taps[std::size_t(o + 6)] =
            std::exp(-0.5 * (o / sigma) * (o / sigma)) / (std::sqrt(2.0 * std::numbers::pi) * sigma);
    }
    auto pass = [&](std::span<const float> in, std::span<float> out) { convolve_row_13(in, taps, out); };
    const auto h = rows(plane, width, height, pass);
    const auto t = transpose_plane(h, width, height);
    const auto v = rows(t, height, width, pass);
    return transpose_plane(v, height, width);
}

}  // namespace lf::ops

namespace lf::ops {
namespace {

// One line of `n` pixels at `stride` floats apart, every channel, through the
// clamped running box; `line` is the scratch copy the sums read.
void box_line(float* first, std::size_t n, std::size_t stride, std::size_t channels, std::uint32_t radius,
              std::vector<float>& line) {
    line.resize(n * channels);
    for (std::size_t i = 0; i < n; ++i) std::copy_n(first + i * stride, channels, line.data() + i * channels);
    const std::int64_t r = radius;
    const double factor = 1.0 / (2.0 * radius + 1.0);
    for (std::size_t c = 0; c < channels; ++c) {
        auto at = [&](std::int64_t i) { return double(line[clamp_index(i, n) * channels + c]); };
        double sum = 0.0;
        for (std::int64_t k = -r; k <= r; ++k) sum += at(k);
        first[c] = static_cast<float>(sum * factor);
        for (std::size_t x = 1; x < n; ++x) {
            const std::int64_t xi = static_cast<std::int64_t>(x);
            sum += at(xi + r) - at(xi - r - 1);
            first[x * stride + c] = static_cast<float>(sum * factor);
        }
    }
}

}  // namespace

void box_blur_f32(std::span<float> data, std::size_t width, std::size_t height, std::size_t channels,
                  std::uint32_t radius) {
    if (radius == 0 || width == 0 || height == 0) return;
    if (channels == 0) panic("box blur needs at least one channel");
    check_eq(data.size(), width * height * channels, "box blur length mismatch");
    core::parallel_chunks(height, 16, [&](std::size_t, std::size_t y0, std::size_t y1) {
        std::vector<float> line;
        for (std::size_t y = y0; y < y1; ++y) box_line(data.data() + y * width * channels, width, channels, channels, radius, line);
    });
    core::parallel_chunks(width, 16, [&](std::size_t, std::size_t x0, std::size_t x1) {
        std::vector<float> line;
        for (std::size_t x = x0; x < x1; ++x) box_line(data.data() + x * channels, height, width * channels, channels, radius, line);
    });
}

}  // namespace lf::ops

namespace lf::ops {

void gaussian_blur_in_place(std::span<float> data, std::size_t width, std::size_t height, std::size_t channels,
                            float sigma) {
    if (!(sigma >= 0.3f)) return;
    for (std::uint32_t w : three_box_widths(std::min(sigma, kMaxGaussianRadius))) {
        box_blur_f32(data, width, height, channels, w >> 1);
    }
}

}  // namespace lf::ops
