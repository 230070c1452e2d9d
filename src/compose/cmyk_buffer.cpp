#include "compose/cmyk_buffer.h"

#include <algorithm>
#include <utility>

#include "color/convert.h"
#include "compose/cmyk_stack.h"
#include "compose/context.h"
#include "compose/frame.h"
#include "compose/knockout_stack.h"
#include "compose/layer_values.h"
#include "compose/psblend.h"

namespace lf::compose {

using color::BlendMode;

void blend_from(CmykBuffer& acc, const CmykBuffer& source, BlendMode mode, float opacity) {
    const std::size_t n = std::min(source.pixels.size(), acc.pixels.size());
    const std::int64_t w = acc.rect.x1 > acc.rect.x0 ? std::int64_t{acc.rect.x1} - acc.rect.x0 : 1;
    for (std::size_t j = 0; j < n; ++j) {
        InkPixel s = source.pixels[j];
        if (!(s[4] > 0.0f)) continue;
        if (mode == BlendMode::Dissolve) {
            const auto x = static_cast<std::int32_t>(acc.rect.x0 + static_cast<std::int64_t>(j) % w);
            const auto y = static_cast<std::int32_t>(acc.rect.y0 + static_cast<std::int64_t>(j) / w);
            s[4] = psblend::dissolve_unit(x, y) < s[4] * opacity ? 1.0f : 0.0f;
            acc.pixels[j] = composite_cmyk_pixel(BlendMode::Normal, acc.pixels[j], s, 1.0f);
        } else {
            acc.pixels[j] = composite_cmyk_pixel(mode, acc.pixels[j], s, opacity);
        }
    }
}

// ---- blending ----------------------------------------------------------------------

Inks blend_cmyk(BlendMode mode, const Inks& b, const Inks& s) noexcept {
    switch (mode) {
        case BlendMode::Hue:
        case BlendMode::Saturation:
        case BlendMode::Color:
        case BlendMode::Luminosity: {
            const Rgb cmy = psblend::blend_rgb(mode, {b[0], b[1], b[2]}, {s[0], s[1], s[2]});
            const Rgb k = psblend::blend_rgb(mode, {b[3], b[3], b[3]}, {s[3], s[3], s[3]});
            return {cmy[0], cmy[1], cmy[2], k[0]};
        }
        default:
            return {psblend::blend_channel(mode, b[0], s[0]), psblend::blend_channel(mode, b[1], s[1]),
                    psblend::blend_channel(mode, b[2], s[2]), psblend::blend_channel(mode, b[3], s[3])};
    }
}

InkPixel composite_cmyk_pixel(BlendMode mode, const InkPixel& b, const InkPixel& s, float opacity) noexcept {
    const float c = opacity * s[4];
    if (!(c > 0.0f)) return b;
    const float d = b[4];
    const float e = (1.0f - c) * d;
    const float a = c + e;
    if (!(a > 0.0f)) return {0, 0, 0, 0, 0};
    const Inks bl = blend_cmyk(mode, {b[0], b[1], b[2], b[3]}, {s[0], s[1], s[2], s[3]});
    InkPixel out;
    for (std::size_t p = 0; p < 4; ++p) out[p] = (d * c * bl[p] + (1.0f - d) * c * s[p] + e * b[p]) / a;
    out[4] = a;
    return out;
}

// ---- reading pixels ------------------------------------------------------------------

CmykBuffer cmyk_pixels_from_surface(const raster::Surface& surface, const geom::Rect& rect) {
    CmykBuffer out = CmykBuffer::transparent(rect);
    if (rect.is_empty()) return out;
    const std::size_t n = out.pixels.size();
    if (surface.format.mode == color::ColorMode::Cmyk) {
        std::vector<float> samples;
        surface.read_f32_into(rect, samples);
        const std::size_t stride = surface.channel_count();
        const bool alpha = surface.format.alpha;
        for (std::size_t i = 0; i < n && (i + 1) * stride <= samples.size(); ++i) {
            const float* p = samples.data() + i * stride;
            out.pixels[i] = {1.0f - p[0], 1.0f - p[1], 1.0f - p[2], 1.0f - p[3], alpha ? p[4] : 1.0f};
        }
        return out;
    }
    std::vector<Pixel> rgba(n);
    surface.read_rgba_f32(rect, rgba, raster::pixel_to_srgb_unclamped);
    for (std::size_t i = 0; i < n; ++i) {
        const auto ink = color::srgb_to_cmyk({rgba[i][0], rgba[i][1], rgba[i][2]});
        out.pixels[i] = {1.0f - ink[0], 1.0f - ink[1], 1.0f - ink[2], 1.0f - ink[3], rgba[i][3]};
    }
    return out;
}

RgbaF32Buffer cmyk_buffer_to_rgba(const CmykBuffer& buffer) {
    RgbaF32Buffer out;
    out.rect = buffer.rect;
    out.pixels.resize(buffer.pixels.size());
    for (std::size_t i = 0; i < buffer.pixels.size(); ++i) out.pixels[i] = ink_to_srgb(buffer.pixels[i]);
    return out;
}

// ---- layer content ---------------------------------------------------------------------

CmykBuffer render_fill_cmyk(const doc::Layer& layer, const doc::Fill& fill, const geom::Rect& rect,
                            const CompositeCtx& ctx) {
    CmykBuffer out = CmykBuffer::transparent(rect);
    if (std::holds_alternative<doc::SolidFill>(fill) || ctx.patterns) {
        static const PatternCache kNoPatterns({}, 0);
        out.pixels = render_fill_cmyk(fill, rect, layer_visible_bounds(layer, ctx.canvas),
                                      ctx.patterns ? *ctx.patterns : kNoPatterns);
    }
    return out;
}

std::optional<CmykBuffer> render_cmyk_content(const doc::Layer& layer, const geom::Rect& rect,
                                              const CompositeCtx& ctx) {
    std::optional<CmykBuffer> out;
    if (const auto* r = layer.content_as<doc::RasterContent>()) {
        out = cmyk_pixels_from_surface(r->surface, rect);
    } else if (const auto* g = layer.content_as<doc::GroupContent>()) {
        out = CmykBuffer::transparent(rect);
        composite_cmyk_group_children(g->children, *out, /*isolated=*/true, ctx);
    } else if (layer.content_as<doc::AdjustmentContent>()) {
        return std::nullopt;
    } else if (const auto* f = layer.content_as<doc::FillContent>()) {
        if (layer.fill_cache && layer.fill_cache->fill == f->fill)
            out = cmyk_pixels_from_surface(layer.fill_cache->surface, rect);
        else
            out = render_fill_cmyk(layer, f->fill, rect, ctx);
    } else {
        const raster::Surface* cache = layer.cached_raster();
        out = cache ? cmyk_pixels_from_surface(*cache, rect) : CmykBuffer::transparent(rect);
    }
    if (const auto m = layer_mask_values(layer, rect, ctx)) {
        for (std::size_t i = 0; i < out->pixels.size() && i < m->size(); ++i) out->pixels[i][4] *= (*m)[i];
    }
    return out;
}

// ---- knockout backdrops -------------------------------------------------------------------

template class KnockoutBackdrops<CmykBuffer>;

}  // namespace lf::compose
