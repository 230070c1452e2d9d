#include "commands/image/canvas_rotation.h"

#include <utility>

#include "commands/params/param_decl.h"
#include "commands/table.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/preconditions.h"
#include "ops/vector_transforms.h"

namespace lf::commands {

namespace {

void turn(raster::Surface& s, RotateFlip op, std::int32_t w, std::int32_t h) { s = rotate_flip(s, op, w, h); }
void turn(std::optional<raster::Surface>& s, RotateFlip op, std::int32_t w, std::int32_t h) {
    if (s) turn(*s, op, w, h);
}

void turn_layer(doc::Layer& l, RotateFlip op, std::int32_t w, std::int32_t h, std::size_t level) {
    if (l.mask) turn(l.mask->surface, op, w, h);
    if (l.fill_cache) turn(l.fill_cache->surface, op, w, h);
    if (auto* r = l.content_as<doc::RasterContent>()) turn(r->surface, op, w, h);
    else if (auto* t = l.content_as<doc::TextContent>()) turn(t->cache, op, w, h);
    else if (auto* s = l.content_as<doc::ShapeContent>()) turn(s->cache, op, w, h);
    else if (auto* so = l.content_as<doc::SmartContent>()) {
        turn(so->cache, op, w, h);
        if (so->filter_mask) turn(so->filter_mask->surface, op, w, h);
    } else if (auto* g = l.content_as<doc::GroupContent>(); g && level < doc::kMaxWalkLevel) {
        for (std::size_t i = 0; i < g->children.size(); ++i) {
            g->children.edit(i, [&](doc::Layer& c) { turn_layer(c, op, w, h, level + 1); });
        }
    }
    // Video frames are rasters of the layer as well.
    if (l.video) {
        for (raster::Surface& frame : l.video->frames) turn(frame, op, w, h);
    }
}

}  // namespace

geom::Affine canvas_affine(RotateFlip op, std::int32_t width, std::int32_t height) {
    const double w = width, h = height;
    switch (op) {
        case RotateFlip::FlipHorizontal: return {{-1, 0, 0, 1, w, 0}};
        case RotateFlip::FlipVertical: return {{1, 0, 0, -1, 0, h}};
        case RotateFlip::Rotate180: return {{-1, 0, 0, -1, w, h}};
        case RotateFlip::Rotate90Cw: return {{0, 1, -1, 0, h, 0}};
        case RotateFlip::Rotate90Ccw: return {{0, -1, 1, 0, 0, w}};
    }
    return {};
}

void rotate_flip_layer_surfaces(doc::LayerList& layers, RotateFlip op, std::int32_t width, std::int32_t height) {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        layers.edit(i, [&](doc::Layer& l) { turn_layer(l, op, width, height, 0); });
    }
}

void rotate_flip_document(doc::Document& d, RotateFlip op) {
    const std::int32_t w = d.size.width, h = d.size.height;
    rotate_flip_layer_surfaces(d.layers, op, w, h);
    for (doc::Channel& c : d.channels) turn(c.surface, op, w, h);
    if (d.quick_mask) turn(d.quick_mask->surface, op, w, h);
    turn(d.selection, op, w, h);
    if (op == RotateFlip::Rotate90Cw || op == RotateFlip::Rotate90Ccw) std::swap(d.size.width, d.size.height);
    const geom::Affine t = canvas_affine(op, w, h);
    for (std::size_t i = 0; i < d.layers.size(); ++i) {
        d.layers.edit(i, [&](doc::Layer& l) { ops::transform_vector_content(l, t, true); });
    }
    ops::transform_all_paths(d, t);
}

CommandResult rotate_canvas(Engine& engine, std::string label, RotateFlip op) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    rotate_flip_document(copy, op);
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, std::move(label));
    return Json(nullptr);
}

CommandResult run_flip_canvas_horizontal(Engine& engine, const Json&) {
    return rotate_canvas(engine, "Flip Canvas Horizontal", RotateFlip::FlipHorizontal);
}
CommandResult run_flip_canvas_vertical(Engine& engine, const Json&) {
    return rotate_canvas(engine, "Flip Canvas Vertical", RotateFlip::FlipVertical);
}
CommandResult run_rotate_canvas_180(Engine& engine, const Json&) {
    return rotate_canvas(engine, "Rotate Canvas", RotateFlip::Rotate180);
}
CommandResult run_rotate_canvas_90cw(Engine& engine, const Json&) {
    return rotate_canvas(engine, "Rotate Canvas", RotateFlip::Rotate90Cw);
}
CommandResult run_rotate_canvas_90ccw(Engine& engine, const Json&) {
    return rotate_canvas(engine, "Rotate Canvas", RotateFlip::Rotate90Ccw);
}

std::vector<CommandDescriptor> canvas_rotation_commands() {
    const std::string& schema = params::no_params_schema();
    const families::Row rows[] = {
        {.id = "image.imageRotation.flipCanvasHorizontal", .title = "Flip Canvas Horizontal",
         .menu = "Image › Image Rotation", .schema = schema, .check = needs_document, .run = run_flip_canvas_horizontal},
        {.id = "image.imageRotation.flipCanvasVertical", .title = "Flip Canvas Vertical",
         .menu = "Image › Image Rotation", .schema = schema, .check = needs_document, .run = run_flip_canvas_vertical},
        {.id = "image.imageRotation.180", .title = "180°", .menu = "Image › Image Rotation", .schema = schema,
         .check = needs_document, .run = run_rotate_canvas_180},
        {.id = "image.imageRotation.90cw", .title = "90° Clockwise", .menu = "Image › Image Rotation", .schema = schema,
         .check = needs_document, .run = run_rotate_canvas_90cw},
        {.id = "image.imageRotation.90ccw", .title = "90° Counter Clockwise", .menu = "Image › Image Rotation",
         .schema = schema, .check = needs_document, .run = run_rotate_canvas_90ccw},
    };
    return families::build(rows);
}

}  // namespace lf::commands
