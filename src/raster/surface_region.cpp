// Rectangle reads and writes of a surface: normalised f32 regions, raw
// interleaved bytes, RGBA for compositing, fills and strided channel samples.

#include <algorithm>
#include <cstring>

#include "core/panic.h"
#include "raster/surface.h"
#include "raster/tile_ops.h"

namespace lf::raster {

namespace {

std::size_t region_pixels(const geom::Rect& r) {
    return static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height());
}

// The stored tile at `key`, checked to have the full tile size.
const Tile* checked_tile(const Surface& s, TileKey key) {
    const auto it = s.tiles.find(key);
    if (it == s.tiles.end()) return nullptr;
    const Tile* t = it->second.get();
    if (t->bytes.size() != s.tile_byte_size()) panic_index(s.tile_byte_size() - 1, t->bytes.size());
    return t;
}

void checked_tile_size(std::span<const std::uint8_t> bytes, std::size_t want) {
    if (bytes.size() != want) panic_index(want - 1, bytes.size());
}

// Stores row values of pixels through the 8-bit fast paths or `convert`.
void convert_row_rgba(const Surface& s, const std::uint8_t* src, std::size_t n, std::array<float, 4>* out,
                      PixelConverter convert) {
    const color::PixelFormat f = s.format;
    const auto& lut = detail::kU8ToF32;
    if (f.sample == color::SampleType::U8 && f.alpha && f.mode == color::ColorMode::Grayscale) {
        for (std::size_t i = 0; i < n; ++i) {
            const float g = lut[src[2 * i]];
            out[i] = {g, g, g, lut[src[2 * i + 1]]};
        }
        return;
    }
    if (f.sample == color::SampleType::U8 && f.alpha && f.mode == color::ColorMode::Rgb) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = {lut[src[4 * i]], lut[src[4 * i + 1]], lut[src[4 * i + 2]], lut[src[4 * i + 3]]};
        return;
    }
    const std::size_t ch = s.channel_count();
    const std::size_t bpp = s.bytes_per_pixel();
    const std::size_t bps = f.bytes_per_sample();
    float values[8];
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < ch; ++k) values[k] = color::load_sample(src + i * bpp + k * bps, f.sample);
        out[i] = convert(f, std::span<const float>(values, ch));
    }
}

}  // namespace

std::vector<float> Surface::read_f32(const geom::Rect& rect) const {
    std::vector<float> out;
    read_f32_into(rect, out);
    return out;
}

void Surface::read_f32_into(const geom::Rect& rect, std::vector<float>& out) const {
    const std::size_t ch = channel_count();
    const std::size_t w = static_cast<std::size_t>(rect.width());
    // Every element is written below, so the storage is reused as it is.
    out.resize(ch * region_pixels(rect));
    if (rect.is_empty()) return;
    const std::vector<float> def = default_pixel_f32();
    const std::size_t bpp = bytes_per_pixel();
    detail::for_each_tile_part(rect, [&](TileKey key, const geom::Rect& part) {
        const Tile* tile = checked_tile(*this, key);
        const std::size_t n = static_cast<std::size_t>(part.width());
        for (std::int32_t y = part.y0; y < part.y1; ++y) {
            float* dst = out.data() + (static_cast<std::size_t>(y - rect.y0) * w + (part.x0 - rect.x0)) * ch;
            if (tile) {
                detail::load_samples(tile->bytes.data() + detail::offset_in_tile(part.x0, y, bpp), n * ch,
                                     format.sample, dst);
            } else {
                for (std::size_t i = 0; i < n; ++i) std::copy(def.begin(), def.end(), dst + i * ch);
            }
        }
    });
}

void Surface::write_f32(const geom::Rect& rect, std::span<const float> values) {
    const std::size_t ch = channel_count();
    const std::size_t w = static_cast<std::size_t>(rect.width());
    check_eq(values.size(), ch * region_pixels(rect), "region data length mismatch");
    const std::size_t bpp = bytes_per_pixel();
    const std::size_t tile_size = tile_byte_size();
    detail::for_each_tile_part(rect, [&](TileKey key, const geom::Rect& part) {
        std::span<std::uint8_t> bytes = tile_mut(key.tx, key.ty);
        checked_tile_size(bytes, tile_size);
        const std::size_t n = static_cast<std::size_t>(part.width());
        for (std::int32_t y = part.y0; y < part.y1; ++y) {
            const float* src = values.data() + (static_cast<std::size_t>(y - rect.y0) * w + (part.x0 - rect.x0)) * ch;
            detail::store_samples(src, n * ch, format.sample, bytes.data() + detail::offset_in_tile(part.x0, y, bpp));
        }
    });
}

std::vector<std::uint8_t> Surface::read_interleaved(const geom::Rect& rect) const {
    const std::size_t bpp = bytes_per_pixel();
    const std::size_t w = static_cast<std::size_t>(rect.width());
    std::vector<std::uint8_t> out(bpp * region_pixels(rect), 0);
    detail::for_each_tile_part(rect, [&](TileKey key, const geom::Rect& part) {
        const Tile* tile = checked_tile(*this, key);
        const std::size_t n = static_cast<std::size_t>(part.width());
        for (std::int32_t y = part.y0; y < part.y1; ++y) {
            std::uint8_t* dst = out.data() + (static_cast<std::size_t>(y - rect.y0) * w + (part.x0 - rect.x0)) * bpp;
            if (tile) std::memcpy(dst, tile->bytes.data() + detail::offset_in_tile(part.x0, y, bpp), n * bpp);
            else detail::repeat_pixel(dst, n, default_pixel);
        }
    });
    return out;
}

void Surface::write_interleaved(const geom::Rect& rect, std::span<const std::uint8_t> bytes) {
    const std::size_t bpp = bytes_per_pixel();
    const std::size_t w = static_cast<std::size_t>(rect.width());
    check_eq(bytes.size(), bpp * region_pixels(rect), "interleaved length mismatch");
    const std::size_t tile_size = tile_byte_size();
    detail::for_each_tile_part(rect, [&](TileKey key, const geom::Rect& part) {
        std::span<std::uint8_t> dst = tile_mut(key.tx, key.ty);
        checked_tile_size(dst, tile_size);
        const std::size_t n = static_cast<std::size_t>(part.width());
        for (std::int32_t y = part.y0; y < part.y1; ++y) {
            const std::uint8_t* src = bytes.data() + (static_cast<std::size_t>(y - rect.y0) * w + (part.x0 - rect.x0)) * bpp;
            std::memcpy(dst.data() + detail::offset_in_tile(part.x0, y, bpp), src, n * bpp);
        }
    });
}

Surface Surface::from_interleaved(color::PixelFormat f, const geom::Rect& rect, std::span<const std::uint8_t> bytes) {
    Surface s(f);
    s.write_interleaved(rect, bytes);
    return s;
}

void Surface::read_rgba_f32(const geom::Rect& rect, std::span<std::array<float, 4>> out, PixelConverter convert) const {
    if (!convert) panic("no pixel converter given");
    const std::size_t count = region_pixels(rect);
    if (count == 0) return;
    if (out.size() < count) panic_index(count - 1, out.size());
    const std::vector<float> def_values = default_pixel_f32();
    const std::array<float, 4> def = convert(format, def_values);
    const std::size_t w = static_cast<std::size_t>(rect.width());
    const std::size_t bpp = bytes_per_pixel();
    detail::for_each_tile_part(rect, [&](TileKey key, const geom::Rect& part) {
        const Tile* tile = checked_tile(*this, key);
        const std::size_t n = static_cast<std::size_t>(part.width());
        for (std::int32_t y = part.y0; y < part.y1; ++y) {
            std::array<float, 4>* dst = out.data() + static_cast<std::size_t>(y - rect.y0) * w + (part.x0 - rect.x0);
            if (tile) convert_row_rgba(*this, tile->bytes.data() + detail::offset_in_tile(part.x0, y, bpp), n, dst, convert);
            else std::fill(dst, dst + n, def);
        }
    });
}

void Surface::fill_rect(const geom::Rect& rect, std::span<const float> values) {
    const std::size_t ch = channel_count();
    if (values.size() < ch) panic_index(ch - 1, values.size());
    std::vector<std::uint8_t> pixel(bytes_per_pixel(), 0);
    color::write_samples_f32(format, values.first(ch), pixel);
    const std::size_t bpp = bytes_per_pixel();
    const std::size_t tile_size = tile_byte_size();
    detail::for_each_tile_part(rect, [&](TileKey key, const geom::Rect& part) {
        std::span<std::uint8_t> dst = tile_mut(key.tx, key.ty);
        checked_tile_size(dst, tile_size);
        const std::size_t n = static_cast<std::size_t>(part.width());
        for (std::int32_t y = part.y0; y < part.y1; ++y)
            detail::repeat_pixel(dst.data() + detail::offset_in_tile(part.x0, y, bpp), n, pixel);
    });
}

void Surface::sample_channel_row(std::int32_t y, std::int32_t x0, std::int32_t step, std::size_t channel,
                                 std::span<float> out) const {
    const std::size_t ch = channel_count();
    check_index(channel, ch);
    const std::int64_t st = step < 2 ? 1 : step;
    const std::size_t bps = format.bytes_per_sample();
    const float def = color::read_sample_f32(default_pixel, format.sample, channel);
    if (tiles.empty()) {
        std::fill(out.begin(), out.end(), def);
        return;
    }
    const std::size_t bpp = bytes_per_pixel();
    const std::int32_t ty = y >> 8;
    std::size_t i = 0;
    while (i < out.size()) {
        const std::int64_t x = std::int64_t{x0} + st * static_cast<std::int64_t>(i);
        const std::int64_t tx = x >> 8;
        const std::int64_t ahead = tx * 256 + 256 - x;  // pixels left in this tile column
        std::size_t run = static_cast<std::size_t>(std::max<std::int64_t>((ahead + st - 1) / st, 1));
        run = std::min(run, out.size() - i);
        const bool in_range = tx >= INT32_MIN && tx <= INT32_MAX;
        const Tile* tile = in_range ? checked_tile(*this, TileKey{static_cast<std::int32_t>(tx), ty}) : nullptr;
        if (!tile) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(i + run), def);
        } else {
            const std::size_t row = static_cast<std::size_t>(y & 255) * 256;
            for (std::size_t k = 0; k < run; ++k) {
                const std::int64_t xi = x + st * static_cast<std::int64_t>(k);
                const std::size_t off = (row + static_cast<std::size_t>(xi & 255)) * bpp + channel * bps;
                out[i + k] = color::load_sample(tile->bytes.data() + off, format.sample);
            }
        }
        i += run;
    }
}

// Exposed to the colour-dependent readers of this library.
namespace detail {
void convert_row_rgba_for(const Surface& s, const std::uint8_t* src, std::size_t n, std::array<float, 4>* out,
                          PixelConverter convert) {
    convert_row_rgba(s, src, n, out, convert);
}
}  // namespace detail

}  // namespace lf::raster
