#include "compose/feather_mask.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "color/pixel_format.h"
#include "core/describe.h"
#include "core/parallel.h"
#include "core/saturate.h"
#include "core/siphash.h"
#include "vector/coverage.h"

namespace lf::compose {
namespace {

LruCache<raster::Surface>& cache() {
    static LruCache<raster::Surface> c(kFeatherMaskCacheEntries);
    return c;
}

constexpr color::PixelFormat kMaskFormat{color::ColorMode::Grayscale, color::SampleType::F32, false};

std::int32_t sat_i32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

geom::Rect grow(const geom::Rect& r, std::int64_t by) {
    return {sat_i32(std::int64_t{r.x0} - by), sat_i32(std::int64_t{r.y0} - by), sat_i32(std::int64_t{r.x1} + by),
            sat_i32(std::int64_t{r.y1} + by)};
}

std::int64_t reach(float amount) { return static_cast<std::int64_t>(std::ceil(3.0f * amount)) + 2; }

std::uint64_t mask_key(const doc::Layer& layer, const geom::Rect& region) {
    core::SipHasher13 h;
    h.write_u64(layer.id);
    h.write_i32(region.x0);
    h.write_i32(region.y0);
    h.write_i32(region.x1);
    h.write_i32(region.y1);
    h.write_str(core::describe(layer.vector_mask));
    h.write_u8(0xFF);
    if (layer.mask) {
        const auto& m = *layer.mask;
        h.write_u8(m.enabled ? 1 : 0);
        h.write_u32(std::bit_cast<std::uint32_t>(m.density));
        h.write_u32(std::bit_cast<std::uint32_t>(m.feather));
        h.write_str(core::describe(m.surface.default_pixel_f32()));
        h.write_u8(0xFF);
        for (const auto& [key, tile] : m.surface.tiles) {
            h.write_i32(key.tx);
            h.write_i32(key.ty);
            // A tile's identity is its serial: new whenever the tile is
            // replaced or written, never reused.
            h.write_u64(tile ? tile->serial : 0);
        }
    }
    return h.finish();
}

// One line blurred three times with a centred box of radius r, ends repeating.
void box3(std::vector<float>& line, std::vector<float>& scratch, std::size_t r) {
    const std::size_t n = line.size();
    const auto at = [&](std::int64_t k) {
        return scratch[static_cast<std::size_t>(std::clamp<std::int64_t>(k, 0, static_cast<std::int64_t>(n) - 1))];
    };
    const float inv = 1.0f / static_cast<float>(2 * r + 1);
    const auto ri = static_cast<std::int64_t>(r);
    for (int pass = 0; pass < 3; ++pass) {
        scratch.assign(line.begin(), line.end());
        float sum = 0;
        for (std::int64_t k = -ri; k <= ri; ++k) sum += at(k);
        for (std::size_t l = 0; l < n; ++l) {
            line[l] = sum * inv;
            const auto li = static_cast<std::int64_t>(l);
            sum += at(li + ri + 1) - at(li - ri);
        }
    }
}

}  // namespace

float feather_amount(float feather) {
    if (!std::isfinite(feather)) return 0.0f;
    return std::clamp(feather, 0.0f, 1000.0f);
}

void feather_blur(std::span<float> values, std::size_t width, std::size_t height, float feather) {
    if (width == 0 || height == 0 || !(feather > 0.0f)) return;
    const double f = static_cast<double>(feather);
    const auto radius = static_cast<std::size_t>(std::floor(std::sqrt(12.0 * f * f / 3.0 + 1.0))) / 2;
    if (radius == 0) return;
    if (values.size() < width * height) panic("region data length mismatch");
    constexpr std::size_t kLines = 64;
    core::parallel_chunks(height, kLines, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<float> line(width), scratch;
        for (std::size_t y = begin; y < end; ++y) {
            std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(y * width), width, line.begin());
            box3(line, scratch, radius);
            std::copy(line.begin(), line.end(), values.begin() + static_cast<std::ptrdiff_t>(y * width));
        }
    });
    core::parallel_chunks(width, kLines, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<float> line(height), scratch;
        for (std::size_t x = begin; x < end; ++x) {
            for (std::size_t y = 0; y < height; ++y) line[y] = values[x + y * width];
            box3(line, scratch, radius);
            for (std::size_t y = 0; y < height; ++y) values[x + y * width] = line[y];
        }
    });
}

std::optional<raster::Surface> layer_mask_surface(const doc::Layer& layer, const geom::Rect& region) {
    const bool vector_on = layer.vector_mask && layer.vector_mask->enabled;
    const bool raster_on = layer.mask && layer.mask->enabled;
    const float t = vector_on ? feather_amount(layer.vector_mask->feather) : 0.0f;
    const float o = raster_on ? feather_amount(layer.mask->feather) : 0.0f;
    if (!vector_on && !(o > 0.0f)) return std::nullopt;

    const std::uint64_t key = mask_key(layer, region);
    if (auto hit = cache().find(key)) return hit;

    // The value far from everything.
    float vector_default = 1.0f;
    if (vector_on) {
        const geom::Rect far{sat_i32(std::int64_t{region.x0} - 1000000), sat_i32(std::int64_t{region.y0} - 1000000), 0, 0};
        const geom::Rect px{far.x0, far.y0, sat_i32(std::int64_t{far.x0} + 1), sat_i32(std::int64_t{far.y0} + 1)};
        const auto cov = vector::vector_mask_coverage(*layer.vector_mask, px);
        if (!cov.empty()) vector_default = cov[0];
    }
    float m = vector_default;
    if (raster_on) {
        const auto d = layer.mask->surface.default_pixel_f32();
        const float d0 = d.empty() ? 1.0f : d[0];
        m = (1.0f - (1.0f - d0) * layer.mask->density) * m;
    }

    // Where the mask can differ from m.
    geom::Rect vector_bounds{};
    if (vector_on) {
        if (const auto b = layer.vector_mask->path.bounds()) {
            const geom::Rect r{sat_i32(saturating_cast<std::int64_t>(std::floor(b->x0)) - 2),
                               sat_i32(saturating_cast<std::int64_t>(std::floor(b->y0)) - 2),
                               sat_i32(saturating_cast<std::int64_t>(std::ceil(b->x1)) + 2),
                               sat_i32(saturating_cast<std::int64_t>(std::ceil(b->y1)) + 2)};
            if (!r.is_empty()) vector_bounds = grow(r, reach(t));
        }
    }
    geom::Rect bounds = vector_bounds;
    if (raster_on && vector_default > 0.0f) {
        geom::Rect rb = layer.mask->surface.revealed_bounds();
        if (!rb.is_empty()) rb = grow(rb, reach(o));
        bounds = vector_bounds.unite(rb);
    }
    const geom::Rect area = bounds.intersect(region);

    raster::Surface surface = raster::Surface::filled(kMaskFormat, {m});
    if (!area.is_empty()) {
        const auto w = static_cast<std::size_t>(area.width()), h = static_cast<std::size_t>(area.height());
        std::vector<float> values;
        if (vector_on) {
            values = vector::vector_mask_coverage(*layer.vector_mask, area);
        } else {
            values.assign(w * h, 1.0f);
        }
        feather_blur(values, w, h, t);
        if (raster_on) {
            std::vector<float> r;
            layer.mask->values_in(area, r);
            feather_blur(r, w, h, o);
            for (std::size_t i = 0; i < values.size(); ++i) values[i] *= r[i];
        }
        surface.write_f32(area, values);
    }

    cache().insert(key, surface);
    return surface;
}

FeatherMaskCacheStats feather_mask_cache_stats() { return cache().stats(); }

}  // namespace lf::compose
