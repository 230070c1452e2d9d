#include "commands/image/canvas_crop.h"

#include <algorithm>
#include <limits>

#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/floating.h"
#include "engine/json_util.h"
#include "engine/params.h"
#include "commands/session/session_commands.h"
#include "ops/vector_transforms.h"
#include "vector/shape_render.h"

namespace lf::commands {

namespace {

// fn on every raster of a layer and its descendants: pixels, fill cache, the
// cached rasters of type, shape and smart-object layers, video frames, and the
// masks when asked.
template <class F>
void each_raster(doc::Layer& l, bool masks, const F& fn, std::size_t level = 0) {
    if (masks && l.mask) fn(l.mask->surface);
    if (l.fill_cache) fn(l.fill_cache->surface);
    if (l.video) {
        for (raster::Surface& frame : l.video->frames) fn(frame);
    }
    if (auto* r = l.content_as<doc::RasterContent>()) fn(r->surface);
    else if (auto* t = l.content_as<doc::TextContent>(); t && t->cache) fn(*t->cache);
    else if (auto* s = l.content_as<doc::ShapeContent>(); s && s->cache) fn(*s->cache);
    else if (auto* so = l.content_as<doc::SmartContent>()) {
        if (so->cache) fn(*so->cache);
        if (masks && so->filter_mask) fn(so->filter_mask->surface);
    } else if (auto* g = l.content_as<doc::GroupContent>(); g && level < doc::kMaxWalkLevel) {
        for (std::size_t i = 0; i < g->children.size(); ++i) {
            g->children.edit(i, [&](doc::Layer& c) { each_raster(c, masks, fn, level + 1); });
        }
    }
}

template <class F>
void each_layer_raster(doc::Document& d, bool masks, const F& fn) {
    for (std::size_t i = 0; i < d.layers.size(); ++i) d.layers.edit(i, [&](doc::Layer& l) { each_raster(l, masks, fn); });
}

// Pixels outside `rect` become the default pixel.
raster::Surface copy_surface_rect(const raster::Surface& s, const geom::Rect& rect) {
    raster::Surface out(s.format);
    out.default_pixel = s.default_pixel;
    const geom::Rect keep = s.content_bounds().intersect(rect);
    if (!keep.is_empty()) out.write_interleaved(keep, s.read_interleaved(keep));
    out.prune_default_tiles();
    return out;
}

// Shapes drawn again, in `format`, over the canvas rectangle.
void rerender_shapes(doc::LayerList& list, const color::PixelFormat& format, const geom::Rect& canvas,
                     std::size_t level = 0) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].is_group() && level < doc::kMaxWalkLevel) {
            list.edit(i, [&](doc::Layer& g) {
                g.edit_children([&](doc::LayerList& c) { rerender_shapes(c, format, canvas, level + 1); });
            });
        } else if (list[i].content_as<doc::ShapeContent>()) {
            list.edit(i, [&](doc::Layer& l) {
                auto* s = l.content_as<doc::ShapeContent>();
                s->cache = vector::rasterize_path_to_surface(s->path, s->fill, s->stroke, format, canvas);
            });
        }
    }
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    const std::int64_t s = std::int64_t{a} + b;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void offset_document_content(doc::Document& d, std::int32_t dx, std::int32_t dy) {
    if (dx == 0 && dy == 0) return;
    const auto move = [&](raster::Surface& s) { s = offset_surface(s, dx, dy); };
    each_layer_raster(d, true, move);
    for (doc::Channel& c : d.channels) move(c.surface);
    if (d.quick_mask) move(d.quick_mask->surface);
    if (d.selection) move(*d.selection);
    const geom::Affine t = geom::Affine::translate(dx, dy);
    for (std::size_t i = 0; i < d.layers.size(); ++i) {
        d.layers.edit(i, [&](doc::Layer& l) { ops::transform_vector_content(l, t, true); });
    }
    ops::transform_all_paths(d, t);
}

void crop_to_rect(doc::Document& d, const geom::Rect& rect, bool delete_cropped) {
    if (delete_cropped) each_layer_raster(d, false, [&](raster::Surface& s) { s = copy_surface_rect(s, rect); });
    offset_document_content(d, -rect.x0, -rect.y0);
    d.size.width = rect.x1 > rect.x0 ? static_cast<std::int32_t>(std::int64_t{rect.x1} - rect.x0) : 0;
    d.size.height = rect.y1 > rect.y0 ? static_cast<std::int32_t>(std::int64_t{rect.y1} - rect.y0) : 0;
    rerender_shapes(d.layers, layer_pixel_format(d.mode, d.depth), d.canvas_rect());
}

CommandResult run_crop(Engine& engine, const Json& params) {
    const Json& del = json_member(params, "deleteCroppedPixels");
    const bool delete_cropped = del.is_boolean() ? del.get<bool>() : true;
    std::array<std::optional<std::int32_t>, 4> v;
    static constexpr std::array<std::string_view, 4> kKeys{"x", "y", "width", "height"};
    for (std::size_t i = 0; i < 4; ++i) {
        auto r = param_opt_i32("image.crop", params, kKeys[i]);
        if (!r) return std::unexpected(std::move(r.error()));
        v[i] = *r;
    }
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    std::optional<geom::Rect> rect;
    if (v[0] && v[1] && v[2] && v[3] && *v[2] > 0 && *v[3] > 0) {
        rect = geom::Rect{*v[0], *v[1], saturating_add(*v[0], *v[2]), saturating_add(*v[1], *v[3])};
    } else if (copy.selection) {
        rect = copy.selection->content_bounds().intersect(copy.canvas_rect());
    }
    if (!rect || rect->is_empty()) {
        return std::unexpected(CommandError::failed("nothing to crop: pass x/y/width/height or make a selection"));
    }
    crop_to_rect(copy, *rect, delete_cropped);
    copy.selection.reset();
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, "Crop");
    return Json{{"height", rect->height()}, {"width", rect->width()}, {"x", rect->x0}, {"y", rect->y0}};
}

CommandResult run_reveal_all(Engine& engine, const Json&) {
    const DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    const doc::Document& d = state->doc();
    geom::Rect all = d.canvas_rect();
    d.walk([&](const doc::LayerEntry& e) {
        const doc::Layer& l = *e.layer;
        const raster::Surface* s = nullptr;
        if (const auto* r = l.content_as<doc::RasterContent>()) s = &r->surface;
        else if (const auto* t = l.content_as<doc::TextContent>(); t && t->cache) s = &*t->cache;
        else if (const auto* sh = l.content_as<doc::ShapeContent>(); sh && sh->cache) s = &*sh->cache;
        else if (const auto* so = l.content_as<doc::SmartContent>(); so && so->cache) s = &*so->cache;
        if (s) {
            const geom::Rect b = s->content_bounds();
            if (!b.is_empty()) all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
        }
        return true;
    });
    if (all == d.canvas_rect()) return Json{{"changed", false}};
    const std::int64_t w = std::int64_t{all.x1} - all.x0, h = std::int64_t{all.y1} - all.y0;
    Json crop{{"x", all.x0}, {"y", all.y0}, {"width", std::max<std::int64_t>(w, 0)}, {"height", std::max<std::int64_t>(h, 0)},
              {"deleteCroppedPixels", false}};
    auto r = engine.execute_and_wait("image.crop", std::move(crop));
    if (!r) return std::unexpected(std::move(r.error()));
    return Json{{"changed", true}};
}

}  // namespace lf::commands
