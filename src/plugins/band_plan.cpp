#include "plugins/band_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lf::plugins {

namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::expected<std::uint32_t, PluginError> band_width_tiles(const PluginLimits& limits, std::uint32_t channels,
                                                           std::uint32_t overlap) {
    const unsigned __int128 tile_bytes = static_cast<unsigned __int128>(channels) * 262144;
    const std::uint64_t budget = std::min(limits.max_memory_bytes / 2, limits.band_bytes);
    std::uint64_t n = 1;
    if (budget >= tile_bytes) n = std::min<std::uint64_t>(static_cast<std::uint64_t>(budget / tile_bytes), 1024);
    const unsigned __int128 v = overlap;
    const unsigned __int128 need = static_cast<unsigned __int128>(channels) * (2 * v + 256) * (2 * v + 256 * n) * 4;
    if (need > limits.max_memory_bytes / 2)
        return std::unexpected(PluginError{PluginError::Kind::Exceeded,
                                           "memory budget (a band does not fit in the plug-in's memory)"});
    return static_cast<std::uint32_t>(n);
}

std::vector<geom::Rect> plan_bands(const geom::Rect& work, std::uint32_t tiles) {
    std::vector<geom::Rect> bands;
    if (work.is_empty() || tiles == 0) return bands;
    const std::int64_t step = std::int64_t{tiles} * TILE;
    for (std::int64_t r = floor_div(work.y0, TILE); r <= floor_div(std::int64_t{work.y1} - 1, TILE); ++r) {
        const std::int64_t first = floor_div(work.x0, TILE) * TILE;
        for (std::int64_t x = first; x < work.x1; x += step) {
            bands.push_back(geom::Rect{clamp32(std::max<std::int64_t>(x, work.x0)),
                                       clamp32(std::max<std::int64_t>(r * TILE, work.y0)),
                                       clamp32(std::min<std::int64_t>(x + step, work.x1)),
                                       clamp32(std::min<std::int64_t>(r * TILE + TILE, work.y1))});
        }
    }
    return bands;
}

geom::Rect block_of(const geom::Rect& band, std::uint32_t overlap) {
    const std::int64_t v = overlap;
    return geom::Rect{clamp32(band.x0 - v), clamp32(band.y0 - v), clamp32(band.x1 + v), clamp32(band.y1 + v)};
}

float blend_sample(float o, float n, float w, BlendKind kind) {
    if (!std::isfinite(n)) n = o;
    if (kind != BlendKind::FloatColour) n = std::clamp(n, 0.0f, 1.0f);
    return o + w * (n - o);
}

}  // namespace lf::plugins
