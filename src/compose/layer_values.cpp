#include "compose/layer_values.h"

#include <cmath>

#include "compose/extents.h"
#include "compose/feather_mask.h"
#include "compose/fill_layer.h"
#include "compose/frame.h"
#include "compose/group.h"
#include "raster/surface.h"

namespace lf::compose {

namespace {

RgbaF32Buffer read_surface(const raster::Surface& s, const geom::Rect& rect) {
    RgbaF32Buffer out = RgbaF32Buffer::transparent(rect);
    if (!rect.is_empty()) s.read_rgba_f32(rect, out.pixels, raster::pixel_to_srgb_unclamped);
    return out;
}

float clamped_feather(float f) {
    if (!std::isfinite(f)) return 0.0f;
    return f < 0.0f ? 0.0f : (f > 1000.0f ? 1000.0f : f);
}

}  // namespace

std::optional<RgbaF32Buffer> render_layer_content(const doc::Layer& layer, const geom::Rect& rect,
                                                  const CompositeCtx& ctx) {
    std::optional<RgbaF32Buffer> out;
    if (const auto* r = layer.content_as<doc::RasterContent>()) {
        out = read_surface(r->surface, rect);
    } else if (const auto* g = layer.content_as<doc::GroupContent>()) {
        out = render_group_isolated(g->children, rect, ctx);
    } else if (layer.content_as<doc::AdjustmentContent>()) {
        return std::nullopt;
    } else if (const auto* f = layer.content_as<doc::FillContent>()) {
        if (layer.fill_cache && layer.fill_cache->fill == f->fill)
            out = read_surface(layer.fill_cache->surface, rect);
        else
            out = render_fill_content(f->fill, rect, layer_visible_bounds(layer, ctx.canvas), *ctx.patterns);
    } else {
        const raster::Surface* cache = layer.cached_raster();
        out = cache ? read_surface(*cache, rect) : RgbaF32Buffer::transparent(rect);
    }
    if (const auto m = layer_mask_values(layer, rect, ctx)) {
        for (std::size_t i = 0; i < out->pixels.size() && i < m->size(); ++i) out->pixels[i][3] *= (*m)[i];
    }
    return out;
}

std::optional<std::vector<float>> layer_mask_values(const doc::Layer& layer, const geom::Rect& rect,
                                                    const CompositeCtx& ctx) {
    const bool raster_feathered = layer.mask && layer.mask->enabled && clamped_feather(layer.mask->feather) > 0.0f;
    const bool vector_feathered =
        layer.vector_mask && layer.vector_mask->enabled && clamped_feather(layer.vector_mask->feather) > 0.0f;
    bool use_vector = layer.vector_mask && layer.vector_mask->enabled;
    if (raster_feathered || vector_feathered) {
        if (auto p = render_layer_pixels(layer, ctx.canvas)) {
            std::vector<float> values;
            p->read_f32_into(rect, values);
            return values;
        }
        use_vector = layer.vector_mask.has_value();
    }
    std::optional<std::vector<float>> coverage;
    if (use_vector) {
        coverage.emplace(static_cast<std::size_t>(rect.area()));
        mask_coverage_cached(ctx, *layer.vector_mask, rect, *coverage);
    }
    if (!layer.mask) return coverage;
    std::vector<float> values;
    layer.mask->values_in(rect, values);
    if (coverage)
        for (std::size_t i = 0; i < values.size() && i < coverage->size(); ++i) values[i] *= (*coverage)[i];
    return values;
}

std::optional<doc::Layer> without_effect_hiding_masks(const doc::Layer& layer) {
    const bool a = layer.mask_hides_effects && layer.mask && layer.mask->enabled;
    const bool b = layer.vector_mask_hides_effects && layer.vector_mask && layer.vector_mask->enabled;
    if ((!a && !b) || !has_enabled_effects(layer)) return std::nullopt;
    doc::Layer copy = layer;
    if (a) copy.mask.reset();
    if (b) copy.vector_mask.reset();
    return copy;
}

std::vector<const doc::Layer*> visible_of(std::span<const doc::Layer* const> run) {
    std::vector<const doc::Layer*> v;
    for (const doc::Layer* l : run)
        if (l->visible) v.push_back(l);
    return v;
}

}  // namespace lf::compose
