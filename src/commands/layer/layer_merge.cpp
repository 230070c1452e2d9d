#include "commands/layer/layer_merge.h"

#include <algorithm>
#include <unordered_set>

#include "color/cmyk_transforms.h"
#include "color/convert.h"
#include "compose/cmyk_document.h"
#include "compose/composite.h"
#include "compose/extents.h"
#include "core/parallel.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/layer_param.h"
#include "commands/layer/layer_tree_ops.h"
#include "commands/session/session_commands.h"
#include "engine/surfaces.h"

namespace lf::commands {

namespace {

// Pixels converted per task when composite pixels become layer samples.
constexpr std::size_t kConvertChunk = 65536;

color::PixelFormat working_format(const doc::Document& document) {
    return layer_pixel_format(document.mode, document.depth);
}

// Where a layer can paint, for bounding Merge Down: its pixels' bounds (a
// type, shape or smart-object layer's cached raster), widened by what its
// enabled effects add; the canvas for every layer that cannot be bounded so.
geom::Rect painted_area(const doc::Layer& layer, const geom::Rect& canvas) {
    const bool cached_kind = layer.content_as<doc::TextContent>() || layer.content_as<doc::ShapeContent>() ||
                             layer.content_as<doc::SmartContent>();
    const raster::Surface* s = layer_content_surface(layer);
    if (!(layer.is_raster() || (cached_kind && s))) return canvas;
    geom::Rect area = s->content_bounds();
    if (layer.effects.any_enabled()) {
        // Effects reach beyond the pixels (shadows, glows, strokes).
        const geom::Rect far{-536'870'912, -536'870'912, 536'870'911, 536'870'911};
        const auto with_effects = compose::bounds_with_children(layer, far);
        if (!with_effects) return area.is_empty() ? canvas : canvas.unite(area);
        if (!with_effects->is_empty()) area = area.is_empty() ? *with_effects : area.unite(*with_effects);
    }
    return area;
}

geom::Rect union_of_areas(const geom::Rect& lower, const geom::Rect& upper) {
    if (lower.is_empty()) return upper;
    if (upper.is_empty()) return lower;
    return lower.unite(upper);
}

// A new pixel layer holding `surface`, with the defaults of a new layer.
doc::Layer merged_layer(std::string name, raster::Surface surface) {
    return doc::Layer::create(std::move(name), doc::RasterContent{std::move(surface)});
}

// The layers of `list` that are in `keep`, and the groups that hold such
// layers with only those children, in stack order: the tree the kept layers
// are seen through. The groups in `unwrap` give their kept children in their
// place: their look is left to the group itself, which still holds the result.
void pruned_tree(const doc::LayerList& list, const std::unordered_set<doc::LayerId>& keep,
                 const std::unordered_set<doc::LayerId>& unwrap, doc::LayerList& out, std::size_t level = 0) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const doc::Layer& layer = list[i];
        if (keep.contains(layer.id)) {
            out.push_back(layer);
            continue;
        }
        if (!layer.is_group() || level >= doc::kMaxWalkLevel) continue;
        if (unwrap.contains(layer.id)) {
            pruned_tree(layer.children(), keep, unwrap, out, level + 1);
            continue;
        }
        doc::LayerList children;
        pruned_tree(layer.children(), keep, unwrap, children, level + 1);
        if (children.empty()) continue;
        doc::Layer group = layer;
        group.edit_children([&](doc::LayerList& c) { c = std::move(children); });
        out.push_back(std::move(group));
    }
}

}  // namespace

raster::Surface composite_into_surface(const doc::Document& document, const geom::Rect& rect,
                                       const color::PixelFormat& format, bool onto_white) {
    raster::Surface surface(format);
    if (rect.is_empty()) return surface;
    const std::int32_t rows = compose::band_rows(std::int64_t{rect.x1} - rect.x0);
    const std::size_t channels = format.channel_count();
    const color::CmykTransformsPtr cmyk = compose::document_cmyk_transforms(document);
    std::vector<float> values;
    for (std::int64_t y = rect.y0; y < rect.y1; y += rows) {
        const geom::Rect band{rect.x0, static_cast<std::int32_t>(y), rect.x1,
                              static_cast<std::int32_t>(std::min<std::int64_t>(y + rows, rect.y1))};
        const compose::RgbaF32Buffer rgba = compose::composite_document(document, band, 256);
        values.assign(rgba.pixels.size() * channels, 0.0f);
        core::parallel_chunks(rgba.pixels.size(), kConvertChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
            color::with_thread_cmyk_transform(cmyk, [&] {
                std::array<float, 8> px{};
                for (std::size_t i = begin; i < end; ++i) {
                    std::array<float, 4> p = rgba.pixels[i];
                    if (onto_white) {
                        const float a = p[3];
                        p = {p[0] * a + (1.0f - a), p[1] * a + (1.0f - a), p[2] * a + (1.0f - a), 1.0f};
                    }
                    const std::size_t n = color::srgb_to_channels(format.alpha, format.mode, p, px);
                    std::copy_n(px.begin(), std::min(n, channels),
                                values.begin() + static_cast<std::ptrdiff_t>(i * channels));
                }
                return 0;
            });
        });
        surface.write_f32(band, values);
    }
    surface.prune_default_tiles();
    return surface;
}

CommandResult run_merge_down(Engine& engine, const Json& params) {
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    const auto path = copy.layer_path(*id);
    if (!path) return std::unexpected(CommandError::no_such_layer(*id));
    if (path->back() == 0) return std::unexpected(CommandError::failed("no layer below to merge into"));
    doc::IndexPath lower_path = *path;
    --lower_path.back();
    const doc::Layer upper = *copy.layer_at(*path);
    const doc::Layer lower = *copy.layer_at(lower_path);

    const geom::Rect canvas{0, 0, std::max(copy.size.width, 0), std::max(copy.size.height, 0)};
    const geom::Rect rect = union_of_areas(painted_area(lower, canvas), painted_area(upper, canvas));
    // The two layers alone, in a copy of the document that keeps what their
    // rendering reads (patterns, global light, colour profile).
    const color::PixelFormat format = working_format(copy);
    doc::Document scratch = copy;
    scratch.name = "merge";
    scratch.mode = format.mode;
    scratch.size = {canvas.x1, canvas.y1};
    scratch.layers = doc::LayerList{lower, upper};
    raster::Surface pixels = composite_into_surface(scratch, rect, format, false);

    doc::Layer merged = merged_layer(lower.name, std::move(pixels));
    merged.id = lower.id;
    merged.blend = lower.blend;
    copy.remove_layer(upper.id);
    copy.edit_layer_at(lower_path, [&](doc::Layer& slot) { slot = std::move(merged); });
    commit_document_edit(engine, *d, std::move(copy), lower.id, "Merge Down");
    return Json(nullptr);
}

CommandResult run_flatten_image(Engine& engine, const Json&) {
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    raster::Surface pixels = compose::composite_to_surface(copy, working_format(copy), std::array<float, 3>{1, 1, 1});
    doc::Layer background = merged_layer("Background", std::move(pixels));
    background.locks.transparency = true;
    background.locks.position = true;
    const doc::LayerId id = background.id;
    copy.layers = doc::LayerList{std::move(background)};
    commit_document_edit(engine, *d, std::move(copy), id, "Flatten Image");
    return Json(nullptr);
}

CommandResult run_merge_visible(Engine& engine, const Json&) {
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    std::vector<std::size_t> visible;
    for (std::size_t i = 0; i < copy.layers.size(); ++i) {
        if (copy.layers[i].visible) visible.push_back(i);
    }
    if (visible.size() < 2 && !(visible.size() == 1 && copy.layers[visible[0]].is_group())) {
        return std::unexpected(CommandError::failed("there are not enough visible layers to merge"));
    }
    const std::size_t bottom = visible.front();
    const doc::Layer& base = copy.layers[bottom];
    const bool flatten = copy.background_layer() == &base;

    doc::Document shown = copy;
    doc::LayerList visible_layers;
    doc::LayerList rebuilt;
    for (std::size_t i = 0; i < copy.layers.size(); ++i) {
        if (copy.layers[i].visible) visible_layers.push_back(copy.layers[i]);
    }
    shown.layers = std::move(visible_layers);
    const geom::Rect canvas{0, 0, std::max(copy.size.width, 0), std::max(copy.size.height, 0)};
    doc::Layer merged = merged_layer(base.name, composite_into_surface(shown, canvas, working_format(copy), flatten));
    merged.locks = base.locks;
    const doc::LayerId id = merged.id;
    for (std::size_t i = 0; i < copy.layers.size(); ++i) {
        if (i == bottom) rebuilt.push_back(std::move(merged));
        else if (!copy.layers[i].visible) rebuilt.push_back(copy.layers[i]);
    }
    copy.layers = std::move(rebuilt);
    commit_document_edit(engine, *d, std::move(copy), id, "Merge Visible");
    return Json(nullptr);
}

CommandResult run_merge_layers(Engine& engine, const Json&) {
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    const std::vector<doc::LayerId> selected = d->selected_layers_in_order();
    if (selected.size() < 2) return engine.execute_and_wait("layer.mergeDown", Json::object());

    doc::Document copy = d->doc();
    // A selected group brings its contents along: its descendants are not
    // merged a second time.
    const std::vector<doc::LayerId> ids = outermost_layer_ids(copy, selected);
    if (ids.empty()) return std::unexpected(CommandError::failed("Merge Layers needs two or more layers"));
    const doc::Layer* topmost = copy.layer(ids.back());
    if (!topmost) return std::unexpected(CommandError::no_such_layer(ids.back()));
    const doc::Layer top = *topmost;
    std::unordered_set<doc::LayerId> shown;
    for (doc::LayerId id : ids) {
        if (copy.layer(id)->visible) shown.insert(id);
    }
    if (shown.empty()) return std::unexpected(CommandError::failed("the selected layers are all hidden"));

    // Each layer composited inside the groups that hold it (their opacity,
    // blend mode, mask and effects), as the canvas shows it; except the groups
    // that hold the topmost layer, where the merged layer goes: they go on
    // giving it their look on the canvas, and must not give it twice.
    std::unordered_set<doc::LayerId> holders;
    if (const auto path = copy.layer_path(top.id)) {
        for (std::size_t n = 1; n < path->size(); ++n)
            if (const doc::Layer* g = copy.layer_at(std::span<const std::size_t>(path->data(), n))) holders.insert(g->id);
    }
    doc::Document scratch = copy;
    scratch.layers = doc::LayerList{};
    pruned_tree(copy.layers, shown, holders, scratch.layers);
    const geom::Rect canvas{0, 0, std::max(copy.size.width, 0), std::max(copy.size.height, 0)};
    doc::Layer merged = merged_layer(top.name, composite_into_surface(scratch, canvas, working_format(copy), false));
    merged.locks = top.locks;
    const doc::LayerId merged_id = merged.id;

    for (doc::LayerId id : ids) {
        if (id != top.id) copy.remove_layer(id);
    }
    if (!copy.edit_layer(top.id, [&](doc::Layer& slot) { slot = std::move(merged); })) {
        return std::unexpected(CommandError::no_such_layer(top.id));
    }
    commit_document_edit(engine, *d, std::move(copy), merged_id, "Merge Layers");
    set_layer_selection(engine, {merged_id}, merged_id);
    return Json{{"layer", merged_id}};
}

}  // namespace lf::commands
