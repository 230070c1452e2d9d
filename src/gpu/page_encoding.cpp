#include "gpu/page_encoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "color/convert.h"
#include "gpu/half_float.h"

namespace lf::gpu {

namespace {

std::uint8_t to_byte(float v) {
    // NaN fails both comparisons and ends as 0.
    const float c = v > 1.0f ? 1.0f : (v >= 0.0f ? v : 0.0f);
    return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

void put_u16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put_f32(std::uint8_t* at, float v) {
    const auto u = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::array<float, 4> rgba32_of(const color::PixelFormat& format, std::span<const float> px) {
    if (format.mode == color::ColorMode::Lab) {
        const auto rgb = color::lab_to_srgb(px[0] * 100.0f, px[1] * 255.0f - 128.0f, px[2] * 255.0f - 128.0f);
        return {rgb[0], rgb[1], rgb[2], format.alpha ? px[3] : 1.0f};
    }
    return color::pixel_to_srgb(format, px);
}

void encode_pixel(PageEncoding encoding, const color::PixelFormat& format, std::span<const float> px,
                  std::uint8_t* out) {
    switch (encoding) {
        case PageEncoding::Rgba8Copy:
        case PageEncoding::Rgba8Convert: {
            const auto c = color::pixel_to_srgb(format, px);
            for (int i = 0; i < 4; ++i) out[i] = to_byte(c[i]);
            break;
        }
        case PageEncoding::Rgba16Float: {
            const auto c = color::pixel_to_srgb(format, px);
            for (int i = 0; i < 4; ++i) put_u16(out + 2 * i, f32_to_f16(c[i]));
            break;
        }
        case PageEncoding::Rgba32Float: {
            const auto c = rgba32_of(format, px);
            for (int i = 0; i < 4; ++i) put_f32(out + 4 * i, c[i]);
            break;
        }
        case PageEncoding::R8Copy: out[0] = to_byte(px[0]); break;
        case PageEncoding::R32Float: put_f32(out, px[0]); break;
    }
}

}  // namespace

std::size_t texel_bytes(PageEncoding encoding) {
    switch (encoding) {
        case PageEncoding::Rgba8Copy:
        case PageEncoding::Rgba8Convert: return 4;
        case PageEncoding::Rgba16Float: return 8;
        case PageEncoding::Rgba32Float: return 16;
        case PageEncoding::R8Copy: return 1;
        case PageEncoding::R32Float: return 4;
    }
    return 4;
}

std::vector<std::uint8_t> encode_page_pixels(const raster::Surface& surface, const raster::Tile* tile,
                                             PageEncoding encoding, std::int32_t tx, std::int32_t ty) {
    const std::size_t texel = texel_bytes(encoding);
    if (tile && (encoding == PageEncoding::Rgba8Copy || encoding == PageEncoding::R8Copy) &&
        tile->bytes.size() == raster::TILE_PIXELS * texel)
        return tile->bytes;
    std::vector<std::uint8_t> out(raster::TILE_PIXELS * texel);
    const std::size_t channels = surface.channel_count();
    if (channels == 0) return out;
    if (!tile) {
        const std::vector<float> px = surface.default_pixel_f32();
        std::array<std::uint8_t, 16> one{};
        encode_pixel(encoding, surface.format, px, one.data());
        for (std::size_t i = 0; i < raster::TILE_PIXELS; ++i) std::memcpy(out.data() + i * texel, one.data(), texel);
        return out;
    }
    const geom::Rect rect = raster::tile_square({tx, ty});
    const std::vector<float> values = surface.read_f32(rect);
    const std::size_t w = static_cast<std::size_t>(rect.width());
    const std::size_t h = static_cast<std::size_t>(rect.height());
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t i = y * w + x;
            encode_pixel(encoding, surface.format, std::span<const float>(values).subspan(i * channels, channels),
                         out.data() + (y * raster::TILE_SIZE + x) * texel);
        }
    return out;
}

}  // namespace lf::gpu
