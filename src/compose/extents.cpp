#include "compose/extents.h"

#include <algorithm>
#include <cmath>

#include "compose/effects_pass.h"
#include "core/saturate.h"

namespace lf::compose {

namespace {

// Alpha-bearing format whose default pixel is transparent.
bool transparent_default(const raster::Surface& s) {
    if (!s.format.alpha) return false;
    const auto d = s.default_pixel_f32();
    return !d.empty() && d.back() <= 0.0f;
}

std::int32_t floor_sat(double v) { return std::isnan(v) ? 0 : saturating_cast<std::int32_t>(std::floor(v)); }

std::int32_t sat(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

geom::Rect render_bounds_at(const doc::Layer& layer, const geom::Rect& rect, std::size_t level) {
    if (const auto* g = layer.content_as<doc::GroupContent>()) {
        if (g->artboard) return g->artboard->rect;
        geom::Rect u{};
        if (level < doc::kMaxWalkLevel)
            for (const doc::Layer& c : g->children)
                if (c.visible) u = u.unite(render_bounds_at(c, rect, level + 1));
        return u.is_empty() ? geom::Rect{} : u;
    }
    if (layer.content_as<doc::FillContent>()) return rect;
    if (layer.content_as<doc::AdjustmentContent>()) return {};
    if (const auto* r = layer.content_as<doc::RasterContent>()) return r->surface.revealed_bounds();
    const raster::Surface* cache = layer.cached_raster();
    const geom::Rect b = cache ? cache->revealed_bounds() : geom::Rect{};
    if (const auto* s = layer.content_as<doc::ShapeContent>()) {
        if (s->stroke && s->stroke->width > 0.0f && s->stroke->align != doc::StrokeAlign::Inside) return b;
        if (s->fill && s->path.has_knots() && !s->path.inverted && has_enabled_effects(layer)) {
            const auto p = floored_path_bounds(s->path);
            if (p && !p->is_empty()) return b.unite(*p);
        }
    }
    return b;
}

bool transparent_outside_at(const doc::Layer& layer, std::size_t level) {
    if (const auto* r = layer.content_as<doc::RasterContent>()) return transparent_default(r->surface);
    if (layer.keeps_cached_raster()) {
        const raster::Surface* cache = layer.cached_raster();
        return cache ? transparent_default(*cache) : true;
    }
    if (const auto* g = layer.content_as<doc::GroupContent>()) {
        if (level >= doc::kMaxWalkLevel) return true;
        for (const doc::Layer& c : g->children)
            if (c.visible && !transparent_outside_at(c, level + 1)) return false;
        return true;
    }
    return true;  // adjustment, fill
}

std::optional<geom::Rect> bounds_at(const doc::Layer& layer, const geom::Rect& clip, std::size_t level) {
    if (!transparent_outside_at(layer, level)) return std::nullopt;
    geom::Rect u{};
    const auto* g = layer.content_as<doc::GroupContent>();
    if (g && !g->artboard) {
        if (level < doc::kMaxWalkLevel)
            for (const doc::Layer& c : g->children) {
                if (!c.visible) continue;
                const auto b = bounds_at(c, clip, level + 1);
                if (!b) return std::nullopt;
                u = u.unite(*b);
            }
    } else if (layer.content_as<doc::AdjustmentContent>()) {
        return geom::Rect{};
    } else {
        u = render_bounds_at(layer, clip, level);
    }
    if (u.is_empty()) return geom::Rect{};
    const std::int64_t o = has_enabled_effects(layer) ? effects_outset(layer.effects) : 0;
    const geom::Rect r{std::max(sat(std::int64_t{u.x0} - o), clip.x0), std::max(sat(std::int64_t{u.y0} - o), clip.y0),
                       std::min(sat(std::int64_t{u.x1} + o), clip.x1), std::min(sat(std::int64_t{u.y1} + o), clip.y1)};
    return r.is_empty() ? geom::Rect{} : r;
}

}  // namespace

std::optional<geom::Rect> floored_path_bounds(const doc::Path& path) {
    const auto b = path.bounds();
    if (!b) return std::nullopt;
    return geom::Rect{floor_sat(b->x0), floor_sat(b->y0), floor_sat(b->x1), floor_sat(b->y1)};
}

geom::Rect render_bounds(const doc::Layer& layer, const geom::Rect& rect) { return render_bounds_at(layer, rect, 0); }

std::optional<geom::Rect> bounds_with_children(const doc::Layer& layer, const geom::Rect& clip) {
    return bounds_at(layer, clip, 0);
}

bool transparent_outside_tiles(const doc::Layer& layer) { return transparent_outside_at(layer, 0); }

bool is_empty_in(const doc::Layer& layer, const geom::Rect& rect) {
    if (has_enabled_effects(layer)) {
        if (!transparent_outside_tiles(layer)) return false;
        const geom::Rect big{-536'870'912, -536'870'912, 536'870'911, 536'870'911};
        const geom::Rect b = render_bounds(layer, big);
        const std::int64_t o = effects_outset(layer.effects);
        const bool overlaps = std::max<std::int64_t>(rect.x0, std::int64_t{b.x0} - o) <
                                  std::min<std::int64_t>(rect.x1, std::int64_t{b.x1} + o) &&
                              std::max<std::int64_t>(rect.y0, std::int64_t{b.y0} - o) <
                                  std::min<std::int64_t>(rect.y1, std::int64_t{b.y1} + o);
        return !overlaps;
    }
    const raster::Surface* s = nullptr;
    if (const auto* r = layer.content_as<doc::RasterContent>()) {
        s = &r->surface;
    } else if (layer.keeps_cached_raster()) {
        s = layer.cached_raster();
        if (!s) return true;
    } else {
        return false;  // group, adjustment, fill
    }
    if (s->has_tiles_in(rect)) return false;
    return transparent_default(*s);
}

bool fill_is_opaque(const doc::Layer& layer, color::ColorMode mode) {
    const auto* f = layer.content_as<doc::FillContent>();
    if (!f) return false;
    bool opaque = false;
    if (const auto* s = std::get_if<doc::SolidFill>(&f->fill)) {
        opaque = s->color.alpha >= 1.0f;
    } else if (const auto* g = std::get_if<doc::GradientFill>(&f->fill)) {
        opaque = true;
        for (const auto& st : g->stops) opaque = opaque && st.color.alpha >= 1.0f;
        for (const auto& op : g->opacity_stops) opaque = opaque && op.opacity >= 1.0f;
    }
    if (!opaque) return false;
    if (layer.fill_cache && layer.fill_cache->fill == f->fill) return false;
    if (!layer.visible || layer.clipped || layer.blend != color::BlendMode::Normal || !(layer.opacity >= 1.0f) ||
        !(layer.fill_opacity >= 1.0f))
        return false;
    if (layer.mask && layer.mask->enabled) return false;
    if (layer.vector_mask && layer.vector_mask->enabled) return false;
    if (has_enabled_effects(layer) || layer.excluded_channels != 0) return false;
    if ((mode == color::ColorMode::Grayscale || mode == color::ColorMode::Rgb || mode == color::ColorMode::Duotone) &&
        !layer.blend_if.is_default())
        return false;
    return true;
}

}  // namespace lf::compose
