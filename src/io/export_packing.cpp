#include "io/export_packing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "color/convert.h"

namespace lf::io {

namespace {

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

void push_le16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void push_le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void push_be(Plane& out, color::SampleType sample, float v) {
    switch (sample) {
        case color::SampleType::U8:
            out.push_back(static_cast<std::uint8_t>(std::isnan(v) ? 0.5f : clamp01(v) * 255.0f + 0.5f));
            break;
        case color::SampleType::U16: {
            const auto s = static_cast<std::uint16_t>(std::isnan(v) ? 0.5f : clamp01(v) * 65535.0f + 0.5f);
            out.push_back(static_cast<std::uint8_t>(s >> 8));
            out.push_back(static_cast<std::uint8_t>(s & 0xff));
            break;
        }
        case color::SampleType::F32: {
            const auto bits = std::bit_cast<std::uint32_t>(v);
            for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
            break;
        }
    }
}

float luma(const RgbaPixel& p) { return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]; }

}  // namespace

void push_sample(std::vector<std::uint8_t>& out, codecs::SampleFormat sample, float value) {
    if (std::isnan(value)) value = 0;
    switch (sample) {
        case codecs::SampleFormat::U8:
            out.push_back(static_cast<std::uint8_t>(std::round(clamp01(value) * 255.0f)));
            break;
        case codecs::SampleFormat::U16:
            push_le16(out, static_cast<std::uint16_t>(std::round(clamp01(value) * 65535.0f)));
            break;
        case codecs::SampleFormat::F16:
        case codecs::SampleFormat::F32:
            push_le32(out, std::bit_cast<std::uint32_t>(value));
            break;
    }
}

std::vector<std::uint8_t> composite_to_interleaved(std::span<const RgbaPixel> pixels, codecs::SampleFormat sample,
                                                   bool grey) {
    const std::size_t bytes = sample == codecs::SampleFormat::F16 ? 4 : codecs::sample_bytes(sample);
    std::vector<std::uint8_t> out;
    out.reserve(pixels.size() * (grey ? 2 : 4) * bytes);
    for (const RgbaPixel& p : pixels) {
        if (grey) {
            push_sample(out, sample, luma(p));
        } else {
            push_sample(out, sample, p[0]);
            push_sample(out, sample, p[1]);
            push_sample(out, sample, p[2]);
        }
        push_sample(out, sample, p[3]);
    }
    return out;
}

std::vector<Plane> composite_to_planes(std::span<const RgbaPixel> pixels, const PlaneSettings& s) {
    const std::size_t n = s.colour_channels;
    std::vector<Plane> planes(n + 1);
    for (Plane& p : planes) p.reserve(pixels.size() * color::bytes_per_sample(s.sample));
    std::array<float, 5> v{};
    for (const RgbaPixel& px : pixels) {
        switch (s.mode) {
            case color::ColorMode::Bitmap:
            case color::ColorMode::Grayscale:
            case color::ColorMode::Duotone:
                v[0] = luma(px);
                break;
            case color::ColorMode::Cmyk: {
                const auto c = rgb_to_cmyk({px[0], px[1], px[2]});
                std::copy(c.begin(), c.end(), v.begin());
                break;
            }
            case color::ColorMode::Lab: {
                const auto lab = color::srgb_to_lab(px[0], px[1], px[2]);
                v[0] = lab[0] / 100.0f;
                v[1] = (lab[1] + 128.0f) / 255.0f;
                v[2] = (lab[2] + 128.0f) / 255.0f;
                break;
            }
            default:
                v[0] = px[0];
                v[1] = px[1];
                v[2] = px[2];
                break;
        }
        const float alpha = px[3];
        v[n] = alpha;
        for (std::size_t i = 0; i < n; ++i) {
            if (s.matte) v[i] = (1 - alpha) * s.matte_colour[i] + v[i] * alpha;
            if (s.invert) v[i] = 1 - v[i];
        }
        if (s.lab16 && n >= 3) {
            v[1] *= 0.99610895f;
            v[2] *= 0.99610895f;
        }
        for (std::size_t i = 0; i <= n; ++i) push_be(planes[i], s.sample, v[i]);
    }
    return planes;
}

std::vector<Plane> cmyk_composite_to_planes(std::span<const CmykaPixel> pixels, std::size_t colour_channels,
                                            color::SampleType sample, bool matte) {
    const std::size_t n = std::min<std::size_t>(colour_channels, 4);
    std::vector<Plane> planes(n + 1);
    for (Plane& p : planes) p.reserve(pixels.size() * color::bytes_per_sample(sample));
    for (const CmykaPixel& px : pixels) {
        for (std::size_t i = 0; i < n; ++i) {
            float v = px[i];
            if (matte) v *= px[4];
            push_be(planes[i], sample, 1 - v);
        }
        push_be(planes[n], sample, px[4]);
    }
    return planes;
}

std::array<float, 4> rgb_to_cmyk(std::array<float, 3> rgb) {
    for (float& c : rgb) c = clamp01(c);
    return color::srgb_to_cmyk(rgb);
}

std::vector<RgbaPixel> cmyk_colors_to_rgb(std::span<const CmykaPixel> colours) {
    std::vector<RgbaPixel> out;
    out.reserve(colours.size());
    for (const CmykaPixel& c : colours) {
        const auto rgb = color::cmyk_to_srgb({c[0], c[1], c[2], c[3]});
        out.push_back({rgb[0], rgb[1], rgb[2], c[4]});
    }
    return out;
}

Plane split_channel(std::span<const std::uint8_t> interleaved, std::size_t stride, std::size_t channel,
                    std::size_t pixels, std::span<const bool> invert) {
    Plane out;
    if (stride == 0) return out;
    const bool flip = channel < invert.size() && invert[channel];
    out.reserve(std::min(pixels, interleaved.size() / stride + 1));
    for (std::size_t i = channel, k = 0; i < interleaved.size() && k < pixels; i += stride, ++k)
        out.push_back(flip ? static_cast<std::uint8_t>(255 - interleaved[i]) : interleaved[i]);
    return out;
}

namespace {

bool alpha_below_full(const std::uint8_t* pixel, std::size_t offset, color::SampleType sample) {
    switch (sample) {
        case color::SampleType::U8: return pixel[offset] < 255;
        case color::SampleType::U16: {
            std::uint16_t v;
            std::memcpy(&v, pixel + offset, 2);
            return v < 65535;
        }
        case color::SampleType::F32: {
            float v;
            std::memcpy(&v, pixel + offset, 4);
            return !(v >= 1.0f);
        }
    }
    return true;
}

}  // namespace

bool tile_has_transparency(const raster::Surface& surface, const geom::Rect& rect, raster::TileKey tile) {
    if (!surface.format.alpha) return false;
    const geom::Rect square = raster::tile_square(tile);
    const std::int32_t x0 = std::max(square.x0, rect.x0), x1 = std::min(square.x1, rect.x1);
    const std::int32_t y0 = std::max(square.y0, rect.y0), y1 = std::min(square.y1, rect.y1);
    if (x0 >= x1 || y0 >= y1) return false;
    const std::size_t bpp = surface.bytes_per_pixel();
    const std::size_t bps = surface.format.bytes_per_sample();
    const std::size_t offset = surface.format.color_channels() * bps;
    const auto found = surface.tiles.find(tile);
    if (found == surface.tiles.end())
        return alpha_below_full(surface.default_pixel.data(), offset, surface.format.sample);
    const std::uint8_t* bytes = found->second->bytes.data();
    for (std::int32_t y = y0; y < y1; ++y) {
        const std::uint8_t* row = bytes + static_cast<std::size_t>(y - square.y0) * surface.tile_stride();
        for (std::int32_t x = x0; x < x1; ++x)
            if (alpha_below_full(row + static_cast<std::size_t>(x - square.x0) * bpp, offset, surface.format.sample))
                return true;
    }
    return false;
}

std::size_t nearest_palette_index(std::span<const std::array<std::uint8_t, 3>> table, std::optional<std::size_t> skip,
                                  std::array<float, 3> rgb) {
    std::size_t best = 0;
    float best_d = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (skip && *skip == i) continue;
        const float dr = rgb[0] - table[i][0] / 255.0f;
        const float dg = rgb[1] - table[i][1] / 255.0f;
        const float db = rgb[2] - table[i][2] / 255.0f;
        const float d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

void accumulate_thumbnail(ThumbnailAccumulator& acc, std::span<const RgbaPixel> rows, std::uint32_t y0) {
    const std::uint32_t w = acc.source_width, h = acc.source_height, tw = acc.width, th = acc.height;
    if (w == 0 || h == 0 || tw == 0 || th == 0 || acc.sums.size() < std::size_t{tw} * th) return;
    const std::uint64_t sx = std::max<std::uint64_t>(1, w / (std::uint64_t{tw} * 4));
    const std::uint64_t sy = std::max<std::uint64_t>(1, h / (std::uint64_t{th} * 4));
    const std::size_t row_count = rows.size() / w;
    for (std::size_t r = 0; r < row_count; ++r) {
        const std::uint64_t y = y0 + r;
        if (y % sy != 0 || y >= h) continue;
        const std::uint64_t ty = std::min<std::uint64_t>(th - 1, std::uint64_t{th} * y / h);
        for (std::uint64_t x = 0; x < w; x += sx) {
            const RgbaPixel& p = rows[r * w + x];
            const std::uint64_t tx = std::min<std::uint64_t>(tw - 1, std::uint64_t{tw} * x / w);
            auto& cell = acc.sums[ty * tw + tx];
            const float a = clamp01(p[3]);
            for (int c = 0; c < 3; ++c) cell[c] += clamp01(p[c]) * a + 1 - a;
            cell[3] += 1;
        }
    }
}

}  // namespace lf::io
