#include "engine/clear_pixels.h"

#include <fmt/format.h>

#include "compose/layer_pixels.h"

namespace lf::engine {

geom::Rect selection_area(const doc::Document& d) {
    const geom::Rect canvas = d.canvas_rect();
    if (!d.selection) return canvas;
    const geom::Rect r = d.selection->content_bounds().intersect(canvas);
    return r.is_empty() ? geom::Rect{} : r;
}

std::expected<void, CommandError> clear_selected_pixels(doc::Document& d, doc::LayerId id,
                                                        const std::array<float, 4>& background) {
    const auto path = d.layer_path(id);
    const doc::Layer* layer = path ? d.layer_at(*path) : nullptr;
    if (!layer) return std::unexpected(CommandError::no_such_layer(id));
    if (!layer->is_raster()) return std::unexpected(CommandError::failed("the active layer has no pixels"));
    const doc::Locks locks = d.inherited_locks(*path);
    if (locks.pixels || locks.all) {
        return std::unexpected(CommandError::failed(
            fmt::format("Could not complete your request because the layer \"{}\" is locked", layer->name)));
    }
    const geom::Rect area = selection_area(d);
    const bool is_background = d.background_layer() == layer;
    // Editing a layer leaves the document's selection where it is.
    const raster::Surface* mask = d.selection ? &*d.selection : nullptr;
    d.edit_layer_at(*path, [&](doc::Layer& l) {
        raster::Surface& s = l.content_as<doc::RasterContent>()->surface;
        if (is_background) compose::fill_rect_with_color(s, area, background, mask, true);
        else compose::erase_rect_through_mask(s, area, mask);
        s.prune_default_tiles();
    });
    return {};
}

}  // namespace lf::engine
