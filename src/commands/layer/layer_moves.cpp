#include "commands/layer/layer_moves.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/floating.h"
#include "commands/session/session_commands.h"
#include "vector/shape_render.h"

namespace lf::commands {

namespace {

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    const std::int64_t s = std::int64_t{a} + b;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void move_surface(raster::Surface& s, std::int32_t dx, std::int32_t dy) { s = offset_surface(s, dx, dy); }

void translate_raster(doc::Layer& l, std::int32_t dx, std::int32_t dy, std::size_t level) {
    if (l.mask && l.mask->linked) move_surface(l.mask->surface, dx, dy);
    if (auto* r = l.content_as<doc::RasterContent>()) {
        move_surface(r->surface, dx, dy);
    } else if (auto* g = l.content_as<doc::GroupContent>()) {
        if (g->artboard) {
            geom::Rect& a = g->artboard->rect;
            a = {saturating_add(a.x0, dx), saturating_add(a.y0, dy), saturating_add(a.x1, dx), saturating_add(a.y1, dy)};
        }
        if (level < doc::kMaxWalkLevel) {
            for (std::size_t i = 0; i < g->children.size(); ++i) {
                g->children.edit(i, [&](doc::Layer& c) { translate_raster(c, dx, dy, level + 1); });
            }
        }
    } else if (auto* t = l.content_as<doc::TextContent>()) {
        t->transform.m[4] += dx;
        t->transform.m[5] += dy;
        if (t->cache) move_surface(*t->cache, dx, dy);
    } else if (auto* s = l.content_as<doc::SmartContent>()) {
        s->transform.m[4] += dx;
        s->transform.m[5] += dy;
        if (s->cache) move_surface(*s->cache, dx, dy);
        if (s->filter_mask && s->filter_mask->linked) move_surface(s->filter_mask->surface, dx, dy);
    }
}

void translate_vectors(const color::PixelFormat& format, const geom::Rect& canvas, doc::Layer& l, std::int32_t dx,
                       std::int32_t dy, std::size_t level) {
    const geom::Affine t = geom::Affine::translate(dx, dy);
    if (l.vector_mask && l.vector_mask->linked) l.vector_mask->path = l.vector_mask->path.transformed(t);
    if (auto* g = l.content_as<doc::GroupContent>()) {
        if (level < doc::kMaxWalkLevel) {
            for (std::size_t i = 0; i < g->children.size(); ++i) {
                g->children.edit(i, [&](doc::Layer& c) { translate_vectors(format, canvas, c, dx, dy, level + 1); });
            }
        }
    } else if (auto* s = l.content_as<doc::ShapeContent>()) {
        s->path = s->path.transformed(t);
        s->cache = vector::rasterize_path_to_surface(s->path, s->fill, s->stroke, format, canvas);
    }
}

}  // namespace

void translate_layer_by(doc::Layer& layer, std::int32_t dx, std::int32_t dy) { translate_raster(layer, dx, dy, 0); }

void translate_layer_vectors(const color::PixelFormat& format, const geom::Rect& canvas, doc::Layer& layer,
                             std::int32_t dx, std::int32_t dy) {
    translate_vectors(format, canvas, layer, dx, dy, 0);
}

std::expected<void, CommandError> apply_layer_moves(doc::Document& document, const std::vector<LayerMove>& moves) {
    const color::PixelFormat format = layer_pixel_format(document.mode, document.depth);
    const geom::Rect canvas = document.canvas_rect();
    for (const LayerMove& m : moves) {
        if (m.dx == 0 && m.dy == 0) continue;
        const auto path = document.layer_path(m.layer);
        if (path) {
            const doc::Locks locks = document.inherited_locks(*path);
            if (locks.position || locks.all) {
                return std::unexpected(CommandError::failed(
                    fmt::format("layer \"{}\" is position-locked", document.layer_at(*path)->name)));
            }
        }
        if (!path) return std::unexpected(CommandError::no_such_layer(m.layer));
        document.edit_layer_at(*path, [&](doc::Layer& l) {
            translate_layer_by(l, m.dx, m.dy);
            translate_layer_vectors(format, canvas, l, m.dx, m.dy);
        });
    }
    return {};
}

}  // namespace lf::commands
