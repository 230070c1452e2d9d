#include "ops/tile_walk.h"

#include <algorithm>
#include <cmath>

#include "core/panic.h"
#include "core/parallel.h"
#include "core/saturate.h"

namespace lf::ops {
namespace {

geom::Rect clipped_cell(const geom::Rect& r, std::int64_t tx, std::int64_t ty) {
    auto sat = [](std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX)); };
    const std::int64_t x0 = tx * 256;
    const std::int64_t y0 = ty * 256;
    return {sat(std::max<std::int64_t>(r.x0, x0)), sat(std::max<std::int64_t>(r.y0, y0)),
            sat(std::min<std::int64_t>(r.x1, x0 + 256)), sat(std::min<std::int64_t>(r.y1, y0 + 256))};
}

}  // namespace

TileRectIter::TileRectIter(const geom::Rect& r) : rect(r) {
    if (!r.is_empty()) {
        first_col = r.x0 >> 8;
        last_col = (r.x1 - 1) >> 8;
        first_row = r.y0 >> 8;
        last_row = (r.y1 - 1) >> 8;
    }
    const std::int64_t cols = std::int64_t{last_col} - first_col + 1;
    const std::int64_t rows = std::int64_t{last_row} - first_row + 1;
    back = cols > 0 && rows > 0 ? cols * rows : 0;
}

std::optional<geom::Rect> TileRectIter::next() {
    const std::int64_t cols = std::int64_t{last_col} - first_col + 1;
    while (front < back) {
        const std::int64_t k = front++;
        const geom::Rect cell = clipped_cell(rect, first_col + k % cols, first_row + k / cols);
        if (!cell.is_empty()) return cell;
    }
    return std::nullopt;
}

std::optional<geom::Rect> TileRectIter::next_back() {
    const std::int64_t cols = std::int64_t{last_col} - first_col + 1;
    while (front < back) {
        const std::int64_t k = --back;
        const geom::Rect cell = clipped_cell(rect, first_col + k % cols, first_row + k / cols);
        if (!cell.is_empty()) return cell;
    }
    return std::nullopt;
}

std::optional<geom::Rect> grid_moves_tile(const DisplacementGrid& g, const geom::Rect& rect, std::int32_t tx,
                                          std::int32_t ty) {
    if (g.columns == 0 || g.rows == 0) panic_index(0, 0);
    check_eq(g.offsets.size(), g.columns * g.rows, "displacement grid length mismatch");
    const geom::Rect cell = clipped_cell(rect, tx, ty);
    if (cell.is_empty()) return std::nullopt;
    auto range = [&](std::int32_t lo, std::int32_t hi, std::int32_t origin, std::size_t n) {
        const double a = std::floor((double(lo) - origin - 0.5) / g.spacing) - 2.0;
        const double b = std::ceil((double(hi) - origin - 0.5) / g.spacing) + 2.0;
        const double last = double(n) - 1.0;
        return std::pair{static_cast<std::size_t>(a == a ? std::clamp(a, 0.0, last) : 0.0),
                         static_cast<std::size_t>(b == b ? std::clamp(b, 0.0, last) : last)};
    };
    const auto [c0, c1] = range(cell.x0, cell.x1, g.origin_x, g.columns);
    const auto [r0, r1] = range(cell.y0, cell.y1, g.origin_y, g.rows);
    for (std::size_t r = r0; r <= r1; ++r) {
        for (std::size_t c = c0; c <= c1; ++c) {
            const auto& o = g.offsets[r * g.columns + c];
            if (!(o[0] == 0.0f) || !(o[1] == 0.0f)) return cell;
        }
    }
    return std::nullopt;
}

std::optional<geom::Rect> WarpTileIter::next() {
    const std::int64_t cols = std::int64_t{tiles.last_col} - tiles.first_col + 1;
    while (tiles.front < tiles.back) {
        const std::int64_t k = tiles.front++;
        const auto tx = static_cast<std::int32_t>(tiles.first_col + k % cols);
        const auto ty = static_cast<std::int32_t>(tiles.first_row + k / cols);
        if (auto cell = grid_moves_tile(grid, tiles.rect, tx, ty)) return cell;
    }
    return std::nullopt;
}

std::optional<std::pair<std::int32_t, std::int32_t>> DiscOffsets::next() {
    while (dy <= r) {
        while (dx <= r) {
            const std::int32_t x = dx++;
            if (std::int64_t{x} * x + std::int64_t{dy} * dy <= std::int64_t{r} * (r + 1)) return std::pair{x, dy};
        }
        dx = -r;
        ++dy;
    }
    return std::nullopt;
}

std::optional<float> SelectionCoverageIter::next() {
    if (!mask || index >= rect.area()) return std::nullopt;
    const std::int64_t w = rect.width();
    const std::int32_t x = static_cast<std::int32_t>(rect.x0 + index % w);
    const std::int32_t y = static_cast<std::int32_t>(rect.y0 + index / w);
    ++index;
    if (!mask->rect.contains(x, y)) return 0.0f;
    const std::size_t i = static_cast<std::size_t>((std::int64_t{y} - mask->rect.y0) * mask->rect.width() +
                                                   (std::int64_t{x} - mask->rect.x0));
    return i < mask->bytes.size() ? static_cast<float>(mask->bytes[i]) / 255.0f : 0.0f;
}

float noise_hash(std::uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    return static_cast<float>(((v >> 8) ^ (v >> 24))) * (1.0f / 16777216.0f);
}

std::pair<std::int32_t, std::int32_t> nearest_jittered_cell(std::int32_t x, std::int32_t y, float ox, float oy,
                                                            float s, std::uint32_t seed) {
    const float px = static_cast<float>(x) + 0.5f;
    const float py = static_cast<float>(y) + 0.5f;
    const std::int32_t cx = saturating_cast<std::int32_t>(std::floor((px - ox) / s));
    const std::int32_t cy = saturating_cast<std::int32_t>(std::floor((py - oy) / s));
    float best = std::numeric_limits<float>::max();
    std::pair<std::int32_t, std::int32_t> cell{cx, cy};
    for (std::int64_t gy = std::int64_t{cy} - 1; gy <= std::int64_t{cy} + 1; ++gy) {
        for (std::int64_t gx = std::int64_t{cx} - 1; gx <= std::int64_t{cx} + 1; ++gx) {
            const std::uint32_t h = (static_cast<std::uint32_t>(gx) * 0x8da6b343u) ^
                                    (static_cast<std::uint32_t>(gy) * 0xd8163841u) ^ (seed * 0x9e3779b9u);
            const float rx = noise_hash(h ^ 0xba25b255u);
            const float ry = noise_hash(h ^ 0x85406574u);
            const float qx = (static_cast<float>(gx) + 0.1f + 0.8f * rx) * s + ox;
            const float qy = (static_cast<float>(gy) + 0.1f + 0.8f * ry) * s + oy;
            const float d = (qx - px) * (qx - px) + (qy - py) * (qy - py);
            if (d < best) {
                best = d;
                cell = {static_cast<std::int32_t>(std::clamp<std::int64_t>(gx, INT32_MIN, INT32_MAX)),
                        static_cast<std::int32_t>(std::clamp<std::int64_t>(gy, INT32_MIN, INT32_MAX))};
            }
        }
    }
    return cell;
}

float displace_map_fetch(std::int32_t x, std::int32_t y, const FloatImage& map, std::int32_t w, std::int32_t h,
                         std::int32_t ox, std::int32_t oy, std::size_t channel) {
    const std::int64_t cx = std::clamp<std::int64_t>(x, 0, std::max(w, 1) - 1) + ox;
    const std::int64_t cy = std::clamp<std::int64_t>(y, 0, std::max(h, 1) - 1) + oy;
    if (cx < map.rect.x0 || cx >= map.rect.x1 || cy < map.rect.y0 || cy >= map.rect.y1 || channel >= map.channels) {
        return 0.0f;
    }
    return map.data[map.index(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy)) + channel];
}

void halftone_modulate_rows(std::span<float> plane, std::size_t width, std::string_view pattern, double frequency,
                            double origin, double cx, double cy) {
    if (width == 0) return;
    const std::size_t height = plane.size() / width;
    core::parallel_for(height, [&](std::size_t y) {
        const double fy = static_cast<double>(y);
        for (std::size_t x = 0; x < width; ++x) {
            const double fx = static_cast<double>(x);
            double p;
            if (pattern == "circle") {
                p = std::cos(std::sqrt((fx - cx) * (fx - cx) + (fy - cy) * (fy - cy)) * frequency);
            } else if (pattern == "line") {
                p = -std::cos((fy - origin) * frequency);
            } else {
                p = -std::cos((fx - origin) * frequency) * std::cos((fy - origin) * frequency);
            }
            float& s = plane[y * width + x];
            s = static_cast<float>((1.0 + 0.3 * p) * static_cast<double>(s));
        }
    });
}

}  // namespace lf::ops
