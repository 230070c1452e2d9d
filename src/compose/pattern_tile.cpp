#include "compose/pattern_tile.h"

#include <cmath>

namespace lf::compose::pattern {
namespace {

std::int64_t wrap(std::int64_t v, std::int64_t n) {
    const std::int64_t r = v % n;
    return r < 0 ? r + n : r;
}

std::int64_t floor_to_i64(double v) {
    const double f = std::floor(v);
    if (!(f >= -9.0e18)) return f != f ? 0 : INT64_MIN / 2;
    if (f >= 9.0e18) return INT64_MAX / 2;
    return static_cast<std::int64_t>(f);
}

}  // namespace

Pixel Tile::sample(double u, double v) const {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width * height)) return {0, 0, 0, 0};
    const std::int64_t x0 = floor_to_i64(u), y0 = floor_to_i64(v);
    const float fx = std::isfinite(u) ? static_cast<float>(u - std::floor(u)) : 0.0f;
    const float fy = std::isfinite(v) ? static_cast<float>(v - std::floor(v)) : 0.0f;
    const float cw[2] = {1.0f - fx, fx};
    const float rw[2] = {1.0f - fy, fy};
    std::array<float, 4> acc{0, 0, 0, 0};
    for (int j = 0; j < 2; ++j) {
        if (rw[j] == 0.0f) continue;
        const std::int64_t row = wrap(y0 + j, height);
        for (int i = 0; i < 2; ++i) {
            if (cw[i] == 0.0f) continue;
            const float w = cw[i] * rw[j];
            const auto& p = pixels[static_cast<std::size_t>(row * width + wrap(x0 + i, width))];
            for (int c = 0; c < 4; ++c) acc[c] += p[c] * w;
        }
    }
    if (!(acc[3] > 0.0f)) return {0, 0, 0, 0};
    return {acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], std::min(acc[3], 1.0f)};
}

std::vector<Pixel> render(const Tile& tile, const Placement& placement, const geom::Rect& rect) {
    std::vector<Pixel> out;
    if (rect.is_empty()) return out;
    out.reserve(static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height()));
    for (std::int64_t y = rect.y0; y < rect.y1; ++y) {
        for (std::int64_t x = rect.x0; x < rect.x1; ++x) {
            const auto uv = placement.map(static_cast<double>(x), static_cast<double>(y));
            out.push_back(tile.sample(uv[0], uv[1]));
        }
    }
    return out;
}

}  // namespace lf::compose::pattern
