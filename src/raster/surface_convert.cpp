// Colour-aware reads of a surface (display pixels, single pixels as sRGB) and
// conversion of whole surfaces and single pixels between pixel formats.

#include <algorithm>
#include <cstring>

#include "color/convert.h"
#include "core/panic.h"
#include "raster/surface.h"
#include "raster/tile_ops.h"

namespace lf::raster {

namespace {

std::uint32_t pack_rgba8(const std::array<float, 4>& c) {
    return std::uint32_t{color::f32_to_u8(c[0])} | (std::uint32_t{color::f32_to_u8(c[1])} << 8) |
           (std::uint32_t{color::f32_to_u8(c[2])} << 16) | (std::uint32_t{color::f32_to_u8(c[3])} << 24);
}

// One pixel from `source` to `target` values in out (at most 5 values); returns
// the number of values (the target's channel count on success).
std::size_t convert_one(const color::PixelFormat& source, const color::PixelFormat& target,
                        std::span<const float> values, std::span<float, 8> out) {
    if (source.mode == target.mode) {
        const std::size_t cc = source.color_channels();
        if (values.size() < cc) panic_index(cc - 1, values.size());
        std::copy_n(values.begin(), cc, out.begin());
        if (!target.alpha) return cc;
        if (source.alpha) {
            check_index(cc, values.size());
            out[cc] = values[cc];
        } else {
            out[cc] = 1.0f;
        }
        return cc + 1;
    }
    const std::array<float, 4> rgba = color::pixel_to_srgb(source, values);
    return color::srgb_to_channels(target.alpha, target.mode, rgba, out);
}

}  // namespace

std::vector<float> convert_pixel_f32(const color::PixelFormat& source, const color::PixelFormat& target,
                                     std::span<const float> values) {
    if (source.mode != target.mode) return color::srgb_to_pixel(target, color::pixel_to_srgb(source, values));
    std::array<float, 8> buf{};
    const std::size_t n = convert_one(source, target, values, buf);
    return {buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::array<float, 4> pixel_to_srgb_unclamped(color::PixelFormat format, std::span<const float> values) {
    if (format.mode != color::ColorMode::Lab) return color::pixel_to_srgb(format, values);
    const auto at = [&](std::size_t i) { return i < values.size() ? values[i] : 0.0f; };
    const float L = at(0) * 100.0f;
    const float a = at(1) * 255.0f - 128.0f;
    const float b = at(2) * 255.0f - 128.0f;
    const std::array<float, 3> rgb = color::lab_to_srgb(L, a, b);
    const float alpha = format.alpha ? (values.size() >= 4 ? values[3] : 0.0f) : 1.0f;
    return {rgb[0], rgb[1], rgb[2], alpha};
}

std::array<float, 4> Surface::pixel_srgb(std::int32_t x, std::int32_t y) const {
    std::array<float, 8> values{};
    const std::size_t n = channel_count();
    pixel_f32(x, y, std::span<float>(values.data(), n));
    return color::pixel_to_srgb(format, std::span<const float>(values.data(), n));
}

void Surface::to_rgba8(const geom::Rect& rect, std::span<std::uint32_t> out) const {
    const std::size_t count = static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height());
    if (count == 0) return;
    if (out.size() < count) panic_index(count - 1, out.size());
    const std::uint32_t def = pack_rgba8(color::pixel_to_srgb(format, default_pixel_f32()));
    const bool rgba8 = format == color::kRgba8;
    const std::size_t w = static_cast<std::size_t>(rect.width());
    const std::size_t bpp = bytes_per_pixel();
    std::vector<std::array<float, 4>> scratch;
    detail::for_each_tile_part(rect, [&](TileKey key, const geom::Rect& part) {
        const auto it = tiles.find(key);
        const Tile* tile = it == tiles.end() ? nullptr : it->second.get();
        if (tile && tile->bytes.size() != tile_byte_size()) panic_index(tile_byte_size() - 1, tile->bytes.size());
        const std::size_t n = static_cast<std::size_t>(part.width());
        for (std::int32_t y = part.y0; y < part.y1; ++y) {
            std::uint32_t* dst = out.data() + static_cast<std::size_t>(y - rect.y0) * w + (part.x0 - rect.x0);
            if (!tile) {
                std::fill(dst, dst + n, def);
                continue;
            }
            const std::uint8_t* src = tile->bytes.data() + detail::offset_in_tile(part.x0, y, bpp);
            if (rgba8) {
                std::memcpy(dst, src, n * 4);  // bytes R, G, B, A are the packed value on a little-endian host
                continue;
            }
            scratch.resize(n);
            detail::convert_row_rgba_for(*this, src, n, scratch.data(), &color::pixel_to_srgb);
            for (std::size_t i = 0; i < n; ++i) dst[i] = pack_rgba8(scratch[i]);
        }
    });
}

Surface Surface::convert(color::PixelFormat target) const {
    Surface result = filled(target, convert_pixel_f32(format, target, default_pixel_f32()));
    const std::size_t ch = channel_count();
    const std::size_t bpp = bytes_per_pixel();
    const std::size_t tch = target.channel_count();
    const std::size_t tbpp = target.bytes_per_pixel();
    std::vector<float> src_row(TILE_SIZE * ch);
    std::vector<float> dst_row(TILE_SIZE * tch);
    for (const auto& [key, tile] : tiles) {
        if (tile->bytes.size() != tile_byte_size()) panic_index(tile_byte_size() - 1, tile->bytes.size());
        std::span<std::uint8_t> dst = result.tile_mut(key.tx, key.ty);
        for (std::size_t row = 0; row < static_cast<std::size_t>(TILE_SIZE); ++row) {
            detail::load_samples(tile->bytes.data() + row * TILE_SIZE * bpp, TILE_SIZE * ch, format.sample,
                                 src_row.data());
            for (std::size_t i = 0; i < static_cast<std::size_t>(TILE_SIZE); ++i) {
                std::array<float, 8> values{};
                const std::size_t n =
                    convert_one(format, target, std::span<const float>(src_row.data() + i * ch, ch), values);
                check_eq(n, tch, "converted channel count");
                std::copy_n(values.begin(), tch, dst_row.begin() + static_cast<std::ptrdiff_t>(i * tch));
            }
            detail::store_samples(dst_row.data(), TILE_SIZE * tch, target.sample, dst.data() + row * TILE_SIZE * tbpp);
        }
    }
    return result;
}

}  // namespace lf::raster
