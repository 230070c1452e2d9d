#include "compose/layer_stack.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "color/blend.h"
#include "compose/adjustment_layer.h"
#include "compose/blend_span.h"
#include "compose/effects_pass.h"
#include "compose/extents.h"
#include "compose/group.h"
#include "compose/knockout.h"
#include "compose/layer_values.h"
#include "compose/psblend.h"
#include "compose/shape_raster.h"
#include "core/panic.h"

namespace lf::compose {

namespace {

using color::BlendMode;

float layer_gamma(const doc::Layer& layer) {
    return layer.content_as<doc::TextContent>() ? psblend::text_gamma() : 1.0f;
}

std::vector<float> alphas_of(const RgbaF32Buffer& b) {
    std::vector<float> a(b.pixels.size());
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = b.pixels[i][3];
    return a;
}

void round_to_depth(RgbaF32Buffer& acc, color::SampleType depth) {
    if (acc.pixels.empty() || depth == color::SampleType::F32) return;
    const float s = depth == color::SampleType::U8 ? 255.0f : 32768.0f;
    for (Pixel& p : acc.pixels)
        for (float& v : p) v = std::floor(v * s + 0.5f) / s;
}

// The rectangle the effects are placed against: a shape's pixel-floored path
// bounds, else the layer's render bounds on the canvas.
geom::Rect effects_placement(const doc::Layer& layer, const CompositeCtx& ctx) {
    if (const auto* s = layer.content_as<doc::ShapeContent>())
        if (const auto b = floored_path_bounds(s->path); b && !b->is_empty()) return *b;
    return render_bounds(layer, ctx.canvas);
}

bool is_shape(const doc::Layer& layer) { return layer.content_as<doc::ShapeContent>() != nullptr; }

// Excluded channels and Blend If around a layer's blending (of a base layer
// onto the accumulator, or of a clipped layer into its base).
template <class Blend>
void with_channel_rules(const doc::Layer& layer, RgbaF32Buffer& acc, const CompositeCtx& ctx, Blend&& blend) {
    const auto weights = channel_weights(layer, ctx.mode);
    const bool blend_if = blend_if_active(layer, ctx.mode);
    std::optional<RgbaF32Buffer> before;
    if (weights || blend_if) before = acc;
    blend();
    if (weights) {
        const auto& w = *weights;
        for (std::size_t i = 0; i < acc.pixels.size(); ++i) {
            Pixel& a = acc.pixels[i];
            const Pixel& b = before->pixels[i];
            for (int c = 0; c < 3; ++c) a[c] = b[c] + (a[c] - b[c]) * w[c];
        }
    }
    if (blend_if) apply_blend_if(layer, *before, acc, ctx);
}

}  // namespace

Pixel mix(const Pixel& p, const Pixel& q, float t) {
    const float a = t * q[3];
    const float b = (1.0f - t) * p[3];
    const float s = a + b;
    if (!(s > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {(q[0] * a + p[0] * b) / s, (q[1] * a + p[1] * b) / s, (q[2] * a + p[2] * b) / s, s};
}

namespace {

// Pixels first .. first + n of `rect` (row-major) blended as blend_pixels does.
void blend_pixels_at(const geom::Rect& rect, std::size_t first, Pixel* dst, const Pixel* src, std::size_t n,
                     BlendMode mode, float opacity, float gamma) {
    if (mode == BlendMode::PassThrough) mode = BlendMode::Normal;
    if (mode == BlendMode::Dissolve) {
        const std::int64_t w = rect.x1 > rect.x0 ? std::int64_t{rect.x1} - rect.x0 : 1;
        for (std::size_t i = 0; i < n; ++i) {
            Pixel s = src[i];
            if (s[3] <= 0.0f) continue;
            const auto k = static_cast<std::int64_t>(first + i);
            const auto x = static_cast<std::int32_t>(rect.x0 + k % w);
            const auto y = static_cast<std::int32_t>(rect.y0 + k / w);
            s[3] = psblend::dissolve_unit(x, y) < s[3] * opacity ? 1.0f : 0.0f;
            dst[i] = psblend::blend_pixel(dst[i], BlendMode::Normal, s, 1.0f);
        }
        return;
    }
    if (gamma == 1.0f) {
        if (psblend::lab_flag()) {
            for (std::size_t i = 0; i < n; ++i)
                if (!(src[i][3] <= 0.0f)) dst[i] = psblend::composite(mode, dst[i], src[i], opacity);
        } else {
            blend_span_any(mode, dst, src, n, opacity);
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!(src[i][3] <= 0.0f)) dst[i] = psblend::composite_gamma(mode, dst[i], src[i], opacity, gamma);
}

// The surface a layer's pixels are read from when nothing else shapes them:
// a raster layer's own, the cached raster of text, shape and smart objects.
const raster::Surface* plain_surface(const doc::Layer& layer) {
    if (const auto* r = layer.content_as<doc::RasterContent>()) return &r->surface;
    return layer.cached_raster();
}

// One layer of the ordinary path of an unmasked surface layer without clipped
// layers or knockout (blend_layer's last case): its pixels are read and
// blended one row at a time, so no tile-sized copy of the layer is made.
struct RowLayer {
    const raster::Surface* surface;
    BlendMode mode;
    float opacity;
    float gamma;
};

// How composite_layer handles a visible layer with its clipping run (the
// siblings first .. end) when all it does is blend_layer's last case: none when it does more; a
// layer without a surface when it paints nothing in `rect` (no excluded
// channels or Blend If around it either, and no adjustment rounding after).
std::optional<RowLayer> row_layer(const doc::Layer& layer, const doc::LayerList& siblings, std::size_t first,
                                  std::size_t end, const geom::Rect& rect, const CompositeCtx& ctx) {
    if (layer.is_adjustment()) return std::nullopt;
    if (const auto* g = layer.content_as<doc::GroupContent>(); g && g->artboard) return std::nullopt;
    if (channel_weights(layer, ctx.mode) || blend_if_active(layer, ctx.mode)) return std::nullopt;
    if (is_empty_in(layer, rect)) return RowLayer{nullptr, layer.blend, 0.0f, 1.0f};
    if (layer.knockout != doc::Knockout::None || layer.mask || layer.vector_mask || has_enabled_effects(layer))
        return std::nullopt;
    for (std::size_t j = first; j < end; ++j)
        if (siblings[j].visible) return std::nullopt;
    const raster::Surface* surface = plain_surface(layer);
    if (!surface) return std::nullopt;
    return RowLayer{surface, layer.blend, layer.opacity * layer.fill_opacity, layer_gamma(layer)};
}

// The layers bottom to top over the accumulator, row by row: each row of the
// accumulator takes every layer in turn while it is in cache. Every pixel sees
// the same blends in the same order as blending the layers one after another,
// and reading a layer's row gives the same pixels as reading the whole
// rectangle. 8-bit RGBA surfaces are blended straight from their tiles' bytes.
void blend_rows(std::span<const RowLayer> layers, RgbaF32Buffer& acc) {
    const geom::Rect& r = acc.rect;
    if (r.is_empty() || layers.empty()) return;
    const auto w = static_cast<std::size_t>(r.width());
    const bool lab = psblend::lab_flag();

    // Per layer: read directly, and what pixels without a tile read as.
    struct Plan {
        bool direct;
        Pixel fill;
    };
    // A direct layer's tile for each tile column of the current tile row
    // (null: no tile there).
    thread_local std::vector<Plan> plans;
    thread_local std::vector<const std::uint8_t*> tiles;
    thread_local std::vector<Pixel> row;
    if (row.size() < w) row.resize(w);
    plans.clear();
    for (const RowLayer& l : layers) {
        const bool direct = l.surface->format == color::kRgba8 && l.gamma == 1.0f && !lab &&
                            l.mode != BlendMode::Dissolve && l.mode != BlendMode::PassThrough;
        Pixel fill{};
        if (direct) fill = raster::pixel_to_srgb_unclamped(l.surface->format, l.surface->default_pixel_f32());
        plans.push_back({direct, fill});
    }
    const std::int32_t tx0 = r.x0 >> 8, tx1 = (r.x1 - 1) >> 8;
    const auto columns = static_cast<std::size_t>(tx1 - tx0 + 1);
    tiles.resize(layers.size() * columns);

    for (std::int64_t band = r.y0; band < r.y1;) {
        const auto y0 = static_cast<std::int32_t>(band);
        const std::int32_t ty = y0 >> 8;
        const auto y1 = static_cast<std::int32_t>(std::min<std::int64_t>(r.y1, (std::int64_t{ty} + 1) * 256));
        band = y1;
        for (std::size_t l = 0; l < layers.size(); ++l) {
            if (!plans[l].direct) continue;
            const raster::Surface& s = *layers[l].surface;
            for (std::size_t c = 0; c < columns; ++c) {
                const auto it = s.tiles.find({static_cast<std::int32_t>(tx0 + static_cast<std::int32_t>(c)), ty});
                const raster::Tile* t = it == s.tiles.end() ? nullptr : it->second.get();
                // A damaged tile goes the surface's own way, which reports it.
                if (t && t->bytes.size() != s.tile_byte_size()) plans[l].direct = false;
                tiles[l * columns + c] = t ? t->bytes.data() : nullptr;
            }
        }
        for (std::int32_t y = y0; y < y1; ++y) {
            const std::size_t first = static_cast<std::size_t>(y - r.y0) * w;
            Pixel* dst = acc.pixels.data() + first;
            for (std::size_t l = 0; l < layers.size(); ++l) {
                const RowLayer& L = layers[l];
                if (!plans[l].direct) {
                    L.surface->read_rgba_f32({r.x0, y, r.x1, y + 1}, std::span<Pixel>(row.data(), w),
                                             raster::pixel_to_srgb_unclamped);
                    blend_pixels_at(r, first, dst, row.data(), w, L.mode, L.opacity, L.gamma);
                    continue;
                }
                for (std::size_t c = 0; c < columns; ++c) {
                    const std::int32_t tile_x = (tx0 + static_cast<std::int32_t>(c)) * 256;
                    const std::int32_t xa = std::max(r.x0, tile_x);
                    const std::int32_t xb = static_cast<std::int32_t>(std::min<std::int64_t>(r.x1, std::int64_t{tile_x} + 256));
                    const auto n = static_cast<std::size_t>(xb - xa);
                    Pixel* d = dst + (xa - r.x0);
                    if (const std::uint8_t* t = tiles[l * columns + c]) {
                        blend_span_rgba8(L.mode, d, t + (static_cast<std::size_t>(y & 255) * 256 + (xa & 255)) * 4, n,
                                         L.opacity);
                    } else if (!(plans[l].fill[3] <= 0.0f)) {
                        std::fill_n(row.data(), n, plans[l].fill);
                        blend_span_any(L.mode, d, row.data(), n, L.opacity);
                    }
                }
            }
        }
    }
}

}  // namespace

void blend_pixels(RgbaF32Buffer& buffer, std::span<const Pixel> src, BlendMode mode, float opacity, float gamma) {
    const std::size_t n = buffer.pixels.size();
    if (src.size() < n) panic("source pixels do not cover the buffer");
    blend_pixels_at(buffer.rect, 0, buffer.pixels.data(), src.data(), n, mode, opacity, gamma);
}

void composite_layers(const doc::LayerList& layers, RgbaF32Buffer& acc, const CompositeCtx& ctx) {
    const std::size_t n = layers.size();
    std::vector<const doc::Layer*> run;
    // Consecutive layers that only blend their surface rows, not yet blended:
    // they go over the accumulator together, a row at a time.
    std::vector<RowLayer> rows;
    std::size_t i = 0;
    while (i < n) {
        const doc::Layer& base = layers[i];
        std::size_t end = i + 1;
        if (!base.clipped)
            while (end < n && layers[end].clipped) ++end;
        if (!base.visible) {
            i = end;
            continue;
        }
        if (const auto r = row_layer(base, layers, i + 1, end, acc.rect, ctx)) {
            if (r->surface) rows.push_back(*r);
            i = end;
            continue;
        }
        blend_rows(rows, acc);
        rows.clear();
        run.clear();
        for (std::size_t j = i + 1; j < end; ++j) run.push_back(&layers[j]);
        composite_layer(base, run, acc, ctx);
        if (base.is_adjustment()) round_to_depth(acc, ctx.depth);
        i = end;
    }
    blend_rows(rows, acc);
}

void composite_layer(const doc::Layer& layer, std::span<const doc::Layer* const> run, RgbaF32Buffer& acc,
                     const CompositeCtx& ctx) {
    with_channel_rules(layer, acc, ctx, [&] {
        const auto* g = layer.content_as<doc::GroupContent>();
        if (g && g->artboard)
            composite_artboard(layer, run, acc, ctx);
        else
            blend_layer(layer, run, acc, ctx);
    });
}

void blend_layer(const doc::Layer& layer, std::span<const doc::Layer* const> run, RgbaF32Buffer& acc,
                 const CompositeCtx& ctx) {
    if (is_empty_in(layer, acc.rect)) return;
    const float opacity = layer.opacity;
    const float fill = layer.fill_opacity;
    const float k = opacity * fill;
    const std::vector<const doc::Layer*> V = visible_of(run);
    const bool effects = has_enabled_effects(layer);

    // Pass-through group.
    if (fill >= 1.0f && layer.is_group() && layer.blend == BlendMode::PassThrough && !effects) {
        blend_pass_through_group(layer, V, acc, ctx);
        return;
    }
    // Adjustment layer.
    if (const auto* a = layer.content_as<doc::AdjustmentContent>()) {
        blend_adjustment_layer(layer, a->adjustment, V, acc, ctx);
        return;
    }
    // Masks applied after the effects.
    if (const auto copy = without_effect_hiding_masks(layer)) {
        std::vector<float> M(acc.pixels.size(), 1.0f);
        if (layer.mask_hides_effects && layer.mask && layer.mask->enabled) {
            std::vector<float> v;
            layer.mask->values_in(acc.rect, v);
            for (std::size_t i = 0; i < M.size() && i < v.size(); ++i) M[i] *= v[i];
        }
        if (layer.vector_mask_hides_effects && layer.vector_mask && layer.vector_mask->enabled) {
            std::vector<float> c(M.size());
            mask_coverage_cached(ctx, *layer.vector_mask, acc.rect, c);
            for (std::size_t i = 0; i < M.size(); ++i) M[i] *= c[i];
        }
        const RgbaF32Buffer before = acc;
        blend_layer(*copy, run, acc, ctx);
        for (std::size_t i = 0; i < acc.pixels.size(); ++i)
            acc.pixels[i] = mix(before.pixels[i], acc.pixels[i], std::clamp(M[i], 0.0f, 1.0f));
        return;
    }
    // Layer effects.
    if (effects) {
        std::optional<ShapeStrokeContent> split;
        if (is_shape(layer)) split = shape_stroke_content(layer, acc.rect, ctx);
        std::optional<RgbaF32Buffer> pixels;
        if (split)
            pixels = std::move(split->fill);
        else
            pixels = render_layer_content(layer, acc.rect, ctx);
        if (!pixels) return;
        bool merged = false;
        if (!V.empty() && fill >= 1.0f && layer.blend_clipped) {
            for (const doc::Layer* c : V) blend_clipped_layer(*c, *pixels, ctx);
            merged = true;
        }
        const EffectsEntryPtr entry = EffectsCache::render(layer, ctx);
        ShapeStrokeInput stroke;
        if (split) {
            stroke.stroke = &split->stroke;
            if (split->mask) stroke.mask = *split->mask;
        }
        composite_with_effects(layer, *pixels, acc, entry.get(), effects_placement(layer, ctx), ctx.canvas,
                               ctx.patterns, stroke);
        if (!V.empty() && !merged)
            blend_clipped_layers_separately(V, acc, alphas_of(*pixels), opacity, ctx);
        return;
    }
    // Shape whose stroke lies above its clipped layers.
    if (!V.empty() && is_shape(layer)) {
        if (auto split = shape_stroke_content(layer, acc.rect, ctx)) {
            RgbaF32Buffer& fp = split->fill;
            for (const doc::Layer* c : V) blend_clipped_layer(*c, fp, ctx);
            for (std::size_t i = 0; i < fp.pixels.size(); ++i)
                fp.pixels[i] = psblend::blend_pixel(fp.pixels[i], BlendMode::Normal, split->stroke.pixels[i], 1.0f);
            if (split->mask)
                for (std::size_t i = 0; i < fp.pixels.size() && i < split->mask->size(); ++i)
                    fp.pixels[i][3] *= (*split->mask)[i];
            blend_pixels(acc, fp.pixels, layer.blend, k, 1.0f);
            return;
        }
    }
    // Ordinary path.
    if (V.empty() && layer.knockout == doc::Knockout::None && !layer.mask && !layer.vector_mask)
        if (const raster::Surface* surface = plain_surface(layer)) {
            const RowLayer one{surface, layer.blend, k, layer_gamma(layer)};
            blend_rows(std::span<const RowLayer>(&one, 1), acc);
            return;
        }
    std::optional<RgbaF32Buffer> content = render_layer_content(layer, acc.rect, ctx);
    if (!content) return;
    bool separate = false;
    if (!V.empty()) {
        if (fill >= 1.0f && layer.blend_clipped) {
            for (const doc::Layer* c : V) blend_clipped_layer(*c, *content, ctx);
        } else {
            separate = true;
        }
    }
    if (layer.knockout != doc::Knockout::None) {
        const doc::Knockout kind = layer.knockout;
        if (const auto B = knockout_backdrop(kind, acc.rect)) {
            for (std::size_t i = 0; i < acc.pixels.size(); ++i)
                acc.pixels[i] = mix(acc.pixels[i], B->pixels[i], std::clamp(content->pixels[i][3] * opacity, 0.0f, 1.0f));
        }
    }
    const float g = layer_gamma(layer);
    if (!separate) {
        blend_pixels(acc, content->pixels, layer.blend, k, g);
    } else if (!layer.blend_clipped) {
        const std::vector<float> A = alphas_of(*content);
        blend_pixels(acc, content->pixels, layer.blend, k, g);
        blend_clipped_layers_separately(V, acc, A, opacity, ctx);
    } else {
        const std::vector<float> A = alphas_of(*content);
        RgbaF32Buffer T = RgbaF32Buffer::transparent(acc.rect);
        blend_pixels(T, content->pixels, BlendMode::Normal, fill, g);
        blend_clipped_layers_separately(V, T, A, 1.0f, ctx);
        blend_pixels(acc, T.pixels, layer.blend, opacity, 1.0f);
    }
}

void blend_clipped_layer(const doc::Layer& layer, RgbaF32Buffer& base, const CompositeCtx& ctx) {
    with_channel_rules(layer, base, ctx, [&] {
        if (const auto* a = layer.content_as<doc::AdjustmentContent>()) {
            adjust_clipped_base(layer, a->adjustment, base, ctx);
            return;
        }
        if (has_enabled_effects(layer)) {
            std::optional<ShapeStrokeContent> split;
            if (is_shape(layer)) split = shape_stroke_content(layer, base.rect, ctx);
            std::optional<RgbaF32Buffer> pixels;
            if (split)
                pixels = std::move(split->fill);
            else
                pixels = render_layer_content(layer, base.rect, ctx);
            if (!pixels) return;
            RgbaF32Buffer opaque = base;
            for (Pixel& p : opaque.pixels) p[3] = 1.0f;
            const EffectsEntryPtr entry = EffectsCache::render(layer, ctx);
            ShapeStrokeInput stroke;
            if (split) {
                stroke.stroke = &split->stroke;
                if (split->mask) stroke.mask = *split->mask;
            }
            composite_with_effects(layer, *pixels, opaque, entry.get(), effects_placement(layer, ctx), ctx.canvas,
                                   ctx.patterns, stroke);
            for (std::size_t i = 0; i < base.pixels.size(); ++i)
                if (base.pixels[i][3] > 0.0f)
                    for (int c = 0; c < 3; ++c) base.pixels[i][c] = opaque.pixels[i][c];
            return;
        }
        // A layer that paints nothing here leaves every base colour as it is.
        if (is_empty_in(layer, base.rect)) return;
        const std::optional<RgbaF32Buffer> content = render_layer_content(layer, base.rect, ctx);
        if (!content) return;
        BlendMode mode = layer.blend == BlendMode::PassThrough ? BlendMode::Normal : layer.blend;
        const float o = layer.opacity * layer.fill_opacity;
        const float g = layer_gamma(layer);
        for (std::size_t i = 0; i < base.pixels.size(); ++i) {
            Pixel& b = base.pixels[i];
            if (!(b[3] > 0.0f)) continue;
            const Pixel r = psblend::blend_pixel_gamma({b[0], b[1], b[2], 1.0f}, mode, content->pixels[i], o, g);
            b[0] = r[0];
            b[1] = r[1];
            b[2] = r[2];
        }
    });
}

void blend_clipped_layers_separately(std::span<const doc::Layer* const> layers, RgbaF32Buffer& acc,
                                     std::span<const float> base_alpha, float factor, const CompositeCtx& ctx) {
    for (const doc::Layer* l : layers) {
        const RgbaF32Buffer before = acc;
        composite_layer(*l, {}, acc, ctx);
        for (std::size_t i = 0; i < acc.pixels.size(); ++i)
            acc.pixels[i] = mix(before.pixels[i], acc.pixels[i], std::clamp(base_alpha[i] * factor, 0.0f, 1.0f));
    }
}

}  // namespace lf::compose
