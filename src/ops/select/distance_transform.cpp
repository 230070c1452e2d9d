#include "ops/select/distance_transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/panic.h"
#include "core/parallel.h"

namespace lf::ops::select {

void squared_distance_1d(std::span<const float> f, std::span<float> d, std::span<std::size_t> v,
                         std::span<float> z) {
    const std::size_t n = f.size();
    if (n == 0) return;
    if (d.size() < n || v.size() < n || z.size() < n + 1) panic("distance scratch too small");
    const float inf = std::numeric_limits<float>::infinity();
    std::size_t k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    for (std::size_t q = 1; q < n; ++q) {
        const float fq = f[q] + static_cast<float>(q) * static_cast<float>(q);
        float s = 0;
        for (;;) {
            const float p = static_cast<float>(v[k]);
            s = (fq - (f[v[k]] + p * p)) / (2.0f * static_cast<float>(q) - 2.0f * p);
            if (s <= z[k] && k > 0) {
                --k;
                continue;
            }
            break;
        }
        if (s <= z[k]) {  // k == 0 and the first parabola is hidden
            v[0] = q;
            z[0] = -inf;
            z[1] = inf;
            continue;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = inf;
    }
    k = 0;
    for (std::size_t q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        const float t = static_cast<float>(q) - static_cast<float>(v[k]);
        d[q] = t * t + f[v[k]];
    }
}

std::vector<float> distance_transform(std::span<const std::uint8_t> mask, std::size_t width, std::size_t height) {
    const std::size_t count = width * height;
    if (mask.size() < count) panic("distance mask length mismatch");
    std::vector<float> f(count);
    for (std::size_t i = 0; i < count; ++i) f[i] = mask[i] != 0 ? 0.0f : kFarDistance;
    if (count == 0) return f;
    // Columns, in bands of columns; then rows. Every row and column is
    // computed alone, so the result does not depend on the split.
    constexpr std::size_t kBand = 16;
    core::parallel_chunks(width, kBand, [&](std::size_t, std::size_t c0, std::size_t c1) {
        std::vector<float> col(height), out(height), z(height + 1);
        std::vector<std::size_t> v(height);
        for (std::size_t x = c0; x < c1; ++x) {
            for (std::size_t y = 0; y < height; ++y) col[y] = f[y * width + x];
            squared_distance_1d(col, out, v, z);
            for (std::size_t y = 0; y < height; ++y) f[y * width + x] = out[y];
        }
    });
    core::parallel_chunks(height, kBand, [&](std::size_t, std::size_t r0, std::size_t r1) {
        std::vector<float> row(width), out(width), z(width + 1);
        std::vector<std::size_t> v(width);
        for (std::size_t y = r0; y < r1; ++y) {
            std::copy_n(f.data() + y * width, width, row.data());
            squared_distance_1d(row, out, v, z);
            for (std::size_t x = 0; x < width; ++x) f[y * width + x] = std::sqrt(out[x]);
        }
    });
    return f;
}

namespace {

float nan_max(float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::max(a, b);
}

}  // namespace

std::vector<float> expand_mask(std::span<const float> coverage, std::size_t width, std::size_t height, float radius) {
    const std::size_t count = width * height;
    if (coverage.size() != count) panic("coverage length mismatch");
    std::vector<std::uint8_t> seed(count);
    for (std::size_t i = 0; i < count; ++i) seed[i] = coverage[i] >= 0.5f ? 1 : 0;
    std::vector<float> d = distance_transform(seed, width, height);
    for (std::size_t i = 0; i < count; ++i)
        d[i] = nan_max(coverage[i], std::clamp(radius + 1.0f - d[i], 0.0f, 1.0f));
    return d;
}

std::vector<float> contract_mask(std::span<const float> coverage, std::size_t width, std::size_t height,
                                 float radius) {
    std::vector<float> inv(coverage.begin(), coverage.end());
    for (float& c : inv) c = 1.0f - c;
    std::vector<float> out = expand_mask(inv, width, height, radius);
    for (float& c : out) c = 1.0f - c;
    return out;
}

std::vector<float> border_mask(std::span<const float> coverage, std::size_t width, std::size_t height,
                               float border_width) {
    const float r = border_width * 0.5f;
    std::vector<float> out = expand_mask(coverage, width, height, r);
    const std::vector<float> inner = contract_mask(coverage, width, height, r);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::max(out[i] - inner[i], 0.0f);
    return out;
}

}  // namespace lf::ops::select
