#include "commands/layer/layer_tree_ops.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "compose/extents.h"
#include "engine/engine.h"
#include "engine/surfaces.h"

namespace lf::commands {

namespace {

// Every layer of the tree in document order with its index path.
std::vector<doc::LayerEntry> entries_of(const doc::Document& document, std::span<const doc::LayerId> ids) {
    const std::unordered_set<doc::LayerId> wanted(ids.begin(), ids.end());
    std::vector<doc::LayerEntry> out;
    document.walk([&](const doc::LayerEntry& e) {
        if (wanted.contains(e.layer->id)) out.push_back(e);
        return true;
    });
    return out;
}

bool is_prefix(const doc::IndexPath& ancestor, const doc::IndexPath& path) {
    return ancestor.size() < path.size() && std::equal(ancestor.begin(), ancestor.end(), path.begin());
}

geom::Rect unite_nonempty(const std::optional<geom::Rect>& acc, const geom::Rect& r) {
    if (!acc || acc->is_empty()) return r;
    if (r.is_empty()) return *acc;
    return acc->unite(r);
}

}  // namespace

std::vector<doc::LayerId> layer_paths_for_ids(const doc::Document& document, std::span<const doc::LayerId> ids) {
    std::vector<doc::LayerId> out;
    for (const auto& e : entries_of(document, ids)) out.push_back(e.layer->id);
    return out;
}

std::vector<doc::LayerId> outermost_layer_ids(const doc::Document& document, std::span<const doc::LayerId> ids) {
    const std::vector<doc::LayerEntry> entries = entries_of(document, ids);
    std::vector<doc::LayerId> out;
    // Document order puts a group right before its descendants, so the last
    // kept entry is the only candidate ancestor of the next one.
    const doc::IndexPath* last_kept = nullptr;
    for (const auto& e : entries) {
        if (last_kept && is_prefix(*last_kept, e.path)) continue;
        out.push_back(e.layer->id);
        last_kept = &e.path;
    }
    return out;
}

void set_layer_selection(Engine& engine, const std::vector<doc::LayerId>& ids, std::optional<doc::LayerId> active) {
    DocState* d = engine.active();
    if (!d) return;
    d->selected_layers = ids;
    if (active) {
        d->active_layer = active;
        d->anchor_layer = active;
    }
    d->select_layers();
    d->history.current_selection = d->selection_snapshot();
}

namespace {

std::optional<geom::Rect> pixel_bounds_at(const doc::Layer& layer, std::size_t level) {
    if (const auto* g = layer.content_as<doc::GroupContent>()) {
        if (level >= doc::kMaxWalkLevel) return std::nullopt;
        std::optional<geom::Rect> acc;
        for (const doc::Layer& child : g->children) {
            if (const auto b = pixel_bounds_at(child, level + 1)) acc = unite_nonempty(acc, *b);
        }
        if (!acc || acc->is_empty()) return std::nullopt;
        return acc;
    }
    const raster::Surface* s = layer_content_surface(layer);
    if (!s) return std::nullopt;
    const geom::Rect r = s->content_bounds();
    if (r.is_empty()) return std::nullopt;
    return r;
}

bool subtree_contains_at(const doc::Layer& layer, doc::LayerId id, std::size_t level) {
    if (layer.id == id) return true;
    if (level > doc::kMaxWalkLevel) return false;
    for (const doc::Layer& child : layer.children()) {
        if (subtree_contains_at(child, id, level + 1)) return true;
    }
    return false;
}

}  // namespace

bool subtree_contains(const doc::Layer& layer, doc::LayerId id) { return subtree_contains_at(layer, id, 0); }

std::optional<geom::Rect> layer_pixel_bounds(const doc::Layer& layer) { return pixel_bounds_at(layer, 0); }

std::optional<geom::Rect> changed_region_of_layers(const doc::Document& previous, const doc::Document& current,
                                                   std::span<const doc::LayerId> ids) {
    if (ids.empty()) return geom::Rect{0, 0, 0, 0};
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    const geom::Rect unbounded{lo, lo, hi, hi};
    std::optional<geom::Rect> acc;
    for (doc::LayerId id : ids) {
        for (const doc::Document* d : {&previous, &current}) {
            const doc::Layer* layer = d->layer(id);
            if (!layer || layer->is_adjustment()) return std::nullopt;
            if (layer->is_group() && layer->blend == color::BlendMode::PassThrough && layer->has_unbounded_adjustment()) {
                return std::nullopt;
            }
            const auto b = compose::bounds_with_children(*layer, unbounded);
            if (!b) return std::nullopt;
            if (!b->is_empty()) acc = unite_nonempty(acc, *b);
        }
    }
    return acc.value_or(geom::Rect{0, 0, 0, 0});
}

}  // namespace lf::commands
