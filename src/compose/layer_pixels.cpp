#include "compose/layer_pixels.h"

#include <algorithm>

#include "color/convert.h"
#include "compose/adjust.h"

namespace lf::compose {

std::vector<float> first_channel_values(const raster::Surface& surface, std::int32_t x0, std::int32_t y0,
                                        std::size_t width, std::size_t first, std::size_t end) {
    std::vector<float> out;
    if (end <= first) return out;
    out.reserve(end - first);
    if (width == 0) width = 1;
    const std::size_t bpp = surface.bytes_per_pixel();
    const color::SampleType sample = surface.format.sample;
    const std::uint8_t* default_pixel = surface.default_pixel.data();
    for (std::size_t i = first; i < end; ++i) {
        const std::int64_t x = std::int64_t{x0} + static_cast<std::int64_t>(i % width);
        const std::int64_t y = std::int64_t{y0} + static_cast<std::int64_t>(i / width);
        const auto xi = static_cast<std::int32_t>(x);
        const auto yi = static_cast<std::int32_t>(y);
        const auto it = surface.tiles.find(raster::tile_key_of(xi, yi));
        const std::uint8_t* p = default_pixel;
        if (it != surface.tiles.end() && it->second) {
            p = it->second->bytes.data() + (static_cast<std::size_t>(yi & 255) * 256 + static_cast<std::size_t>(xi & 255)) * bpp;
        }
        out.push_back(color::read_sample_f32(std::span<const std::uint8_t>(p, bpp), sample, 0));
    }
    return out;
}

std::vector<float> color_to_mode_components(const color::PixelFormat& format, const std::array<float, 4>& rgba) {
    std::array<float, 4> c = rgba;
    if (format.mode == color::ColorMode::Cmyk) {
        for (int i = 0; i < 3; ++i) c[i] = std::clamp(c[i], 0.0f, 1.0f);
    }
    std::array<float, 8> out{};
    const std::size_t n = color::srgb_to_channels(format.alpha, format.mode, c, std::span<float, 8>(out));
    return {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)};
}

namespace {

std::vector<float> coverage_of(const raster::Surface* mask, const geom::Rect& rect, std::size_t pixels) {
    if (!mask) return std::vector<float>(pixels, 1.0f);
    const std::size_t w = rect.x1 > rect.x0 ? static_cast<std::size_t>(std::int64_t{rect.x1} - rect.x0) : 0;
    return first_channel_values(*mask, rect.x0, rect.y0, w, 0, pixels);
}

}  // namespace

void for_each_tile_block(const geom::Rect& rect, const std::function<void(const geom::Rect&)>& fn) {
    if (rect.is_empty()) return;
    const raster::TileKey first = raster::tile_key_of(rect.x0, rect.y0);
    const raster::TileKey last = raster::tile_key_of(rect.x1 - 1, rect.y1 - 1);
    for (std::int32_t ty = first.ty; ty <= last.ty; ++ty) {
        for (std::int32_t tx = first.tx; tx <= last.tx; ++tx) {
            const geom::Rect block = raster::tile_square({tx, ty}).intersect(rect);
            if (!block.is_empty()) fn(block);
        }
    }
}

bool is_untouched_block(const raster::Surface& surface, const geom::Rect& block) {
    return !block.is_empty() && !surface.tiles.contains(raster::tile_key_of(block.x0, block.y0));
}

bool is_whole_tile(const geom::Rect& block) {
    return !block.is_empty() && block == raster::tile_square(raster::tile_key_of(block.x0, block.y0));
}

namespace {

// One pixel's samples (`s` of them) after the fill at coverage c.
void fill_pixel(const color::PixelFormat& format, float* px, std::size_t s, float c, const std::array<float, 4>& color,
                bool keep_alpha) {
    const std::array<float, 4> p = color::pixel_to_srgb(format, std::span<const float>(px, s));
    const float a = p[3];
    const float w = c * color[3];
    const float A = (1 - w) * a + w;
    std::array<float, 4> out{0, 0, 0, keep_alpha ? a : A};
    if (A > 0) {
        for (int k = 0; k < 3; ++k) out[k] = ((1 - w) * a * p[k] + w * color[k]) / A;
    }
    const std::vector<float> back = color_to_mode_components(format, out);
    std::copy_n(back.begin(), std::min(back.size(), s), px);
}

// True when a solid tile's pixels are the surface's default pixel.
bool reads_as_default(const raster::Surface& surface, const raster::Tile& solid) {
    return std::equal(surface.default_pixel.begin(), surface.default_pixel.end(), solid.bytes.begin());
}

// The uniform result of an untouched block: nothing when it reads as the
// default pixel; over a whole tile the one solid tile shared by every such
// block. False when the block must be worked pixel by pixel instead.
bool place_uniform_block(raster::Surface& surface, const geom::Rect& block,
                         const std::shared_ptr<const raster::Tile>& solid) {
    if (reads_as_default(surface, *solid)) return true;
    if (!is_whole_tile(block)) return false;
    surface.tiles[raster::tile_key_of(block.x0, block.y0)] = solid;
    return true;
}

float mask_default(const raster::Surface* mask) { return mask ? mask->default_pixel_f32()[0] : 1.0f; }

// Applies `op(pixel, coverage)` to every pixel of `rect`, coverage from the
// mask (1 without one). Blocks where neither surface nor mask has tiles take
// one uniform tile, computed once from the default pixel and mask value.
template <class Op>
void apply_through_mask(raster::Surface& surface, const geom::Rect& rect, const raster::Surface* mask, const Op& op) {
    const std::size_t s = surface.channel_count();
    std::vector<float> samples;
    std::shared_ptr<const raster::Tile> uniform;
    for_each_tile_block(rect, [&](const geom::Rect& block) {
        if (is_untouched_block(surface, block) && (!mask || is_untouched_block(*mask, block))) {
            if (!uniform) {
                std::vector<float> px = surface.default_pixel_f32();
                op(px.data(), mask_default(mask));
                uniform = surface.solid_tile(px);
            }
            if (place_uniform_block(surface, block, uniform)) return;
        }
        surface.read_f32_into(block, samples);
        const std::size_t pixels = samples.size() / s;
        const std::vector<float> coverage = coverage_of(mask, block, pixels);
        for (std::size_t i = 0; i < pixels; ++i) op(&samples[i * s], coverage[i]);
        surface.write_f32(block, samples);
    });
}

}  // namespace

void fill_rect_with_color(raster::Surface& surface, const geom::Rect& rect, const std::array<float, 4>& color,
                          const raster::Surface* mask, bool keep_alpha) {
    if (rect.is_empty()) return;
    const std::size_t s = surface.channel_count();
    apply_through_mask(surface, rect, mask, [&](float* px, float c) {
        if (c > 0) fill_pixel(surface.format, px, s, c, color, keep_alpha);
    });
}

void erase_rect_through_mask(raster::Surface& surface, const geom::Rect& rect, const raster::Surface* mask) {
    if (!surface.format.alpha || rect.is_empty()) return;
    const std::size_t s = surface.channel_count();
    apply_through_mask(surface, rect, mask, [s](float* px, float c) {
        const float alpha = (1 - c) * px[s - 1];
        if (alpha <= 0) std::fill_n(px, s, 0.0f);
        else px[s - 1] = alpha;
    });
    surface.prune_default_tiles();
}

std::vector<float> adjust_pixels_masked(const raster::Surface& surface, const geom::Rect& rect,
                                        const doc::Adjustment& adjustment, const raster::Surface* mask,
                                        color::ColorMode mode) {
    const std::vector<float> samples = surface.read_f32(rect);
    const std::size_t s = surface.channel_count();
    const std::size_t pixels = samples.size() / s;
    compose::RgbaF32Buffer buffer;
    buffer.rect = rect;
    buffer.pixels.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const auto p = color::pixel_to_srgb(surface.format, std::span<const float>(&samples[i * s], s));
        buffer.pixels[i] = p;
    }
    const std::vector<compose::Pixel> before = buffer.pixels;
    std::optional<float> gamma;
    std::optional<color::SampleType> depth;
    if (surface.format.sample == color::SampleType::F32) {
        gamma = 1.0f;
        depth = color::SampleType::F32;
    } else if (mode == color::ColorMode::Bitmap || mode == color::ColorMode::Grayscale ||
               mode == color::ColorMode::Duotone) {
        gamma = 1.732f;
    }
    compose::apply_adjustment(adjustment, buffer, gamma, depth);
    const std::vector<float> coverage = coverage_of(mask, rect, pixels);
    std::vector<float> out;
    out.reserve(pixels * s);
    for (std::size_t i = 0; i < pixels; ++i) {
        const float c = coverage[i];
        const compose::Pixel& u = before[i];
        const compose::Pixel& v = buffer.pixels[i];
        const std::array<float, 4> r{u[0] + c * (v[0] - u[0]), u[1] + c * (v[1] - u[1]), u[2] + c * (v[2] - u[2]),
                                     u[3] + c * (v[3] - u[3])};
        const std::vector<float> back = color_to_mode_components(surface.format, r);
        for (std::size_t k = 0; k < s; ++k) out.push_back(k < back.size() ? back[k] : 0.0f);
    }
    return out;
}

void apply_adjustment_to_layer_pixels(raster::Surface& surface, const doc::Adjustment& adjustment,
                                      const raster::Surface* mask, color::ColorMode mode) {
    const geom::Rect bounds = surface.content_bounds();
    if (bounds.is_empty()) return;
    surface.write_f32(bounds, adjust_pixels_masked(surface, bounds, adjustment, mask, mode));
}

}  // namespace lf::compose
