#include "raster/surface_fingerprint.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/siphash.h"

namespace lf::raster {

std::uint64_t surface_fingerprint(const Surface& surface) {
    core::SipHasher13 h;
    h.write_u64(static_cast<std::uint64_t>(surface.format.mode));
    h.write_u64(static_cast<std::uint64_t>(surface.format.sample));
    h.write_bool(surface.format.alpha);
    for (float v : surface.default_pixel_f32()) h.write_f32(v);
    std::uint64_t t = surface.tiles.size();
    for (const auto& [key, tile] : surface.tiles) {
        const std::uint64_t place = (std::uint64_t{static_cast<std::uint32_t>(key.tx)} << 40) |
                                    (std::uint64_t{static_cast<std::uint32_t>(key.ty)} << 8);
        const std::uint64_t c = (tile->serial ^ place) * 0x9E3779B97F4A7C15ull;
        t += c ^ (c >> 29);
    }
    h.write_u64(t);
    return h.finish();
}

namespace {

// floor(a / f) and ceil(a / f) for a positive divisor.
std::int64_t floor_div(std::int64_t a, std::int64_t f) { return a >= 0 ? a / f : -((-a + f - 1) / f); }
std::int64_t ceil_div(std::int64_t a, std::int64_t f) { return -floor_div(-a, f); }

}  // namespace

Surface downsample(const Surface& surface, std::uint32_t factor) {
    if (factor <= 1) return surface;
    const std::int64_t f = std::min<std::uint32_t>(factor, 1u << 20);
    const std::vector<float> def = surface.default_pixel_f32();
    Surface out = Surface::filled(surface.format, def);
    const geom::Rect b = surface.content_bounds();
    if (b.is_empty()) return out;

    const std::int64_t X0 = floor_div(b.x0, f), X1 = ceil_div(b.x1, f);
    const std::int64_t Y0 = floor_div(b.y0, f), Y1 = ceil_div(b.y1, f);
    const std::size_t bpp = surface.bytes_per_pixel();
    const auto width = static_cast<std::size_t>(X1 - X0);
    // Outside the content bounds every source pixel is the default pixel, so
    // only the content part of each sampled row is read.
    const std::span<const std::uint8_t> def_bytes(surface.default_pixel);
    constexpr std::int64_t kBand = TILE_SIZE;  // reduced rows written at once
    std::vector<std::uint8_t> band;
    for (std::int64_t band_y = Y0; band_y < Y1; band_y += kBand) {
        const std::int64_t band_end = std::min(Y1, band_y + kBand);
        band.assign(width * static_cast<std::size_t>(band_end - band_y) * bpp, 0);
        for (std::int64_t Y = band_y; Y < band_end; ++Y) {
            std::uint8_t* row = band.data() + static_cast<std::size_t>(Y - band_y) * width * bpp;
            const std::int64_t y = Y * f;
            const bool in_rows = y >= b.y0 && y < b.y1;
            std::vector<std::uint8_t> src;
            if (in_rows) src = surface.read_interleaved({b.x0, static_cast<std::int32_t>(y), b.x1, static_cast<std::int32_t>(y + 1)});
            for (std::size_t i = 0; i < width; ++i) {
                const std::int64_t x = (X0 + static_cast<std::int64_t>(i)) * f;
                const std::uint8_t* px = def_bytes.data();
                if (in_rows && x >= b.x0 && x < b.x1) px = src.data() + static_cast<std::size_t>(x - b.x0) * bpp;
                std::memcpy(row + i * bpp, px, bpp);
            }
        }
        out.write_interleaved({static_cast<std::int32_t>(X0), static_cast<std::int32_t>(band_y),
                               static_cast<std::int32_t>(X1), static_cast<std::int32_t>(band_end)},
                              band);
    }
    return out;
}

}  // namespace lf::raster
