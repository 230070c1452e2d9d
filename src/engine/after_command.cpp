// Engine::after_command: the side state brought up to date after a command
// succeeded (run inline, or applied from a job's reply).

#include <algorithm>
#include <limits>

#include "engine/engine.h"
#include "engine/surfaces.h"

namespace lf::engine {

namespace {

bool is_fadeable(std::string_view id) {
    if (id.starts_with("filter.") || id.starts_with("image.adjustments.") || id.starts_with("paint.")) return true;
    static constexpr std::string_view exact[] = {"edit.fill",         "edit.stroke",        "image.autoTone",
                                                 "image.autoColor",   "image.autoContrast", "edit.contentAwareFill"};
    return std::find(std::begin(exact), std::end(exact), id) != std::end(exact);
}

// A hash over the tiles' positions and the identity of their data: surfaces
// sharing all their tiles give the same value.
std::uint64_t surface_tile_fingerprint(const raster::Surface& s) {
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ s.tiles.size();
    for (const auto& [key, tile] : s.tiles) {
        const std::uint64_t k = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.tx)) << 32) |
                                static_cast<std::uint32_t>(key.ty);
        h = (h ^ k) * 0x100000001b3ull;
        h = (h ^ (tile ? tile->serial : 0)) * 0x100000001b3ull;
    }
    return h;
}

bool same_content(const raster::Surface* a, const raster::Surface* b) {
    if (!a && !b) return true;
    if (!a || !b) return false;
    return surface_tile_fingerprint(*a) == surface_tile_fingerprint(*b);
}

bool mask_only_change(const DocState& d, const doc::Layer& layer) {
    if (!layer.mask) return false;
    const auto previous_doc = d.history.document_at(d.history.undo_states.size() - 1);
    if (!d.history.can_undo() || !previous_doc) return false;
    const doc::Layer* previous = previous_doc->layer(layer.id);
    if (previous && !same_content(layer_content_surface(layer), layer_content_surface(*previous))) return false;
    if (!previous) return true;
    if (!previous->mask) return true;
    return surface_tile_fingerprint(previous->mask->surface) != surface_tile_fingerprint(layer.mask->surface);
}

}  // namespace

void Engine::after_command(std::string_view id, const Json& params, bool changes_document) {
    DocState* d = active();
    // 1. Layer-mask view.
    if (d && d->channel_view.layer_mask) {
        const doc::Layer* viewed = d->doc().layer(d->channel_view.layer_mask->layer);
        if (!viewed || !viewed->mask || d->active_layer != d->channel_view.layer_mask->layer) {
            d->channel_view.layer_mask.reset();
        }
    }
    // 2. Last fadeable operation.
    if (d && is_fadeable(id)) {
        if (const doc::Layer* layer = d->active()) {
            LastOperation op;
            op.label = d->history.can_undo() ? d->history.current_label : std::string(id);
            op.document = d->id();
            op.revision = d->revision;
            op.layer = layer->id;
            op.mask = mask_only_change(*d, *layer);
            last_operation = std::move(op);
        }
    }
    // 3. Layer-based slices follow their layers (no history step).
    if (d) {
        const auto& slices = d->doc().slices.list;
        std::vector<doc::Slice> updated;
        bool changed = false;
        std::vector<std::uint32_t> gone;
        for (const auto& s : slices) {
            if (s.origin != doc::SliceOrigin::Layer) continue;
            const doc::Layer* layer = s.layer ? d->doc().layer(*s.layer) : nullptr;
            if (!layer) gone.push_back(s.id);
        }
        for (const auto& s : slices) {
            if (std::find(gone.begin(), gone.end(), s.id) != gone.end()) {
                changed = true;
                continue;
            }
            doc::Slice next = s;
            if (s.origin == doc::SliceOrigin::Layer && s.layer) {
                const doc::Layer* layer = d->doc().layer(*s.layer);
                geom::Rect bounds;
                if (hooks.slice_layer_bounds) {
                    bounds = hooks.slice_layer_bounds(*layer);
                } else if (const raster::Surface* surface = layer_content_surface(*layer)) {
                    bounds = surface->content_bounds();
                }
                if (!bounds.is_empty()) {
                    const auto& m = s.outsets;  // top, left, bottom, right
                    const auto sat = [](std::int64_t v) {
                        return static_cast<std::int32_t>(std::clamp<std::int64_t>(
                            v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
                    };
                    const geom::Rect grown{sat(std::int64_t{bounds.x0} - m[1]), sat(std::int64_t{bounds.y0} - m[0]),
                                           sat(std::int64_t{bounds.x1} + m[3]), sat(std::int64_t{bounds.y1} + m[2])};
                    if (!(grown == s.rect)) {
                        next.rect = grown;
                        changed = true;
                    }
                }
            }
            updated.push_back(std::move(next));
        }
        if (changed) {
            auto copy = std::make_shared<doc::Document>(d->doc());
            copy->slices.list = std::move(updated);
            d->document = std::move(copy);
        }
    }
    // 4. Script events.
    if (hooks.fire_script_event) {
        if (id == "file.new") hooks.fire_script_event(*this, "newDocument");
        else if (id == "file.close" || id == "file.closeAll" || id == "file.closeOthers") {
            hooks.fire_script_event(*this, "closeDocument");
        }
    }
    // 5. Preset stores.
    if (hooks.save_preset_stores) hooks.save_preset_stores(*this);
    // 6. Command log.
    if (changes_document) {
        const bool merged = hooks.merge_recorded_brush_step && hooks.merge_recorded_brush_step(*this, id, params);
        if (!merged) command_log.push_back(CommandLogEntry{std::string(id), params});
    }
}

}  // namespace lf::engine
