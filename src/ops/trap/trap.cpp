#include "ops/trap/trap.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "core/panic.h"
#include "core/parallel.h"

namespace lf::ops {
namespace {

// Sliding maximum over a clipped window of half-width r, floored at 0 (NaN
// and negatives never win): a monotone queue, so the cost per value does not
// grow with the radius.
template <class At>
void window_max(std::size_t n, std::uint32_t r, At at, std::span<float> out) {
    std::deque<std::pair<std::size_t, float>> q;
    std::size_t next = 0;
    for (std::size_t x = 0; x < n; ++x) {
        const std::size_t hi = std::min<std::size_t>(n - 1, x + r);
        while (next <= hi) {
            float v = at(next);
            if (!(v > 0.0f)) v = 0.0f;
            while (!q.empty() && q.back().second <= v) q.pop_back();
            q.emplace_back(next, v);
            ++next;
        }
        const std::size_t lo = x >= r ? x - r : 0;
        while (!q.empty() && q.front().first < lo) q.pop_front();
        out[x] = q.empty() ? 0.0f : q.front().second;
    }
}

}  // namespace

void trap_dilate_horizontal(std::span<const float> pixels, std::size_t width, std::size_t channels, std::size_t ink,
                            std::uint32_t radius, std::size_t row, std::span<float> out) {
    const float* base = pixels.data() + row * width * channels + ink;
    window_max(width, radius, [&](std::size_t x) { return base[x * channels]; }, out);
}

void trap_dilate_vertical(std::span<const float> plane, std::size_t width, std::size_t height, std::uint32_t radius,
                          std::size_t row, std::span<float> out) {
    // Column maxima over rows row - r .. row + r, all columns at once.
    const std::size_t lo = row >= radius ? row - radius : 0;
    const std::size_t hi = std::min<std::size_t>(height - 1, row + radius);
    std::fill(out.begin(), out.end(), 0.0f);
    for (std::size_t y = lo; y <= hi; ++y) {
        const float* p = plane.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            if (p[x] > out[x]) out[x] = p[x];
        }
    }
}

void trap_apply_spread(std::span<float> row_pixels, std::size_t row, std::size_t width, std::size_t channels,
                       std::span<const float> c, std::span<const float> m, std::span<const float> y,
                       std::span<const float> k) {
    const std::span<const float> planes[4] = {c, m, y, k};
    for (std::size_t x = 0; x < width; ++x) {
        float* px = row_pixels.data() + x * channels;
        if (!(px[0] > 1e-4f || px[1] > 1e-4f || px[2] > 1e-4f || px[3] > 1e-4f)) continue;
        for (std::size_t i = 0; i < 4; ++i) {
            const float d = planes[i][row * width + x];
            if (!(px[i] >= d)) px[i] = d;
        }
    }
}

void trap_mask(std::span<float> pixels, std::size_t width, std::size_t height, std::size_t channels,
               std::uint32_t radius) {
    if (channels < 4 || width == 0 || height == 0 || radius == 0) return;
    check_eq(pixels.size(), width * height * channels, "trap pixel length mismatch");
    std::vector<float> planes[4];
    for (std::size_t ink = 0; ink < 4; ++ink) {
        std::vector<float> h(width * height, 0.0f);
        core::parallel_for(height, [&](std::size_t row) {
            trap_dilate_horizontal(pixels, width, channels, ink, radius, row, std::span<float>(h).subspan(row * width, width));
        });
        planes[ink].assign(width * height, 0.0f);
        // The vertical maximum column by column with the sliding queue: the same
        // values as trap_dilate_vertical row by row, at a cost that does not
        // grow with the radius.
        core::parallel_chunks(width, 64, [&](std::size_t, std::size_t x0, std::size_t x1) {
            std::vector<float> column(height);
            for (std::size_t x = x0; x < x1; ++x) {
                window_max(height, radius, [&](std::size_t yy) { return h[yy * width + x]; }, column);
                for (std::size_t yy = 0; yy < height; ++yy) planes[ink][yy * width + x] = column[yy];
            }
        });
    }
    core::parallel_for(height, [&](std::size_t row) {
        trap_apply_spread(pixels.subspan(row * width * channels, width * channels), row, width, channels, planes[0],
                          planes[1], planes[2], planes[3]);
    });
}

}  // namespace lf::ops
