#include "engine/preconditions.h"

#include <fmt/format.h>

#include "engine/engine.h"

namespace lf::engine {

namespace {
Availability refuse(std::string why) { return std::unexpected(std::move(why)); }
}  // namespace

Availability always_available(const Engine&) { return {}; }

Availability needs_document(const Engine& engine) {
    if (!engine.active()) return refuse("no document open");
    return {};
}

Availability needs_open_document(const Engine& engine) {
    if (!engine.active()) return refuse("no document");
    return {};
}

Availability needs_active_layer(const Engine& engine) {
    auto layer = engine.active_layer();
    if (!layer) return refuse(layer.error());
    return {};
}

Availability needs_pixel_content(const Engine& engine) {
    auto layer = engine.active_layer();
    if (!layer) return refuse(layer.error());
    if (!(*layer)->is_raster()) {
        return refuse(fmt::format("active layer is a {} layer, not a pixel layer", doc::content_kind_word((*layer)->content)));
    }
    return {};
}

Availability needs_fill_target(const Engine& engine) {
    if (const DocState* d = engine.active()) {
        if (const auto* a = std::get_if<AlphaTarget>(&d->channel_view.target); a && a->index < d->doc().channels.size()) {
            return {};
        }
        if (d->doc().quick_mask && std::holds_alternative<CompositeTarget>(d->channel_view.target)) return {};
    }
    return needs_pixel_content(engine);
}

Availability can_undo(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d || !d->history.can_undo()) return refuse("nothing to undo");
    return {};
}

Availability can_redo(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d || !d->history.can_redo()) return refuse("nothing to redo");
    return {};
}

Availability needs_symmetry_path(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d || !d->symmetry) return refuse("no active symmetry path");
    return {};
}

}  // namespace lf::engine
