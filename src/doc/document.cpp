#include "doc/document.h"

#include <unordered_set>

namespace lf::doc {

namespace {

using EntryFn = std::function<bool(const LayerEntry&)>;

// Walk order, descending into lists up to kMaxWalkLevel. False when fn stopped it.
bool walk_list(const LayerList& list, std::size_t level, LayerEntry& entry, const EntryFn& fn) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Layer& layer = list[i];
        entry.path.push_back(i);
        entry.depth = level;
        entry.layer = &layer;
        if (!fn(entry)) return false;
        if (level < kMaxWalkLevel && layer.is_group()) {
            if (!walk_list(layer.children(), level + 1, entry, fn)) return false;
        }
        entry.path.pop_back();
    }
    return true;
}

}  // namespace

Document Document::new_empty(std::string name, std::int32_t width, std::int32_t height, color::ColorMode mode,
                             color::SampleType depth) {
    Document d;
    d.id = new_layer_id();
    d.name = std::move(name);
    d.size = {width, height};
    d.mode = mode;
    d.depth = depth;
    return d;
}

// ---- reading -------------------------------------------------------------------

void Document::walk(const std::function<bool(const LayerEntry&)>& fn) const {
    LayerEntry entry;
    walk_list(layers, 0, entry, fn);
}

std::vector<LayerEntry> Document::layer_index_paths() const {
    std::vector<LayerEntry> out;
    walk([&](const LayerEntry& e) {
        out.push_back(e);
        return true;
    });
    return out;
}

std::optional<IndexPath> Document::layer_path(LayerId id) const {
    std::optional<IndexPath> found;
    walk([&](const LayerEntry& e) {
        if (e.layer->id != id) return true;
        found = e.path;
        return false;
    });
    return found;
}

const Layer* Document::layer(LayerId id) const {
    const Layer* found = nullptr;
    walk([&](const LayerEntry& e) {
        if (e.layer->id != id) return true;
        found = e.layer;
        return false;
    });
    return found;
}

const LayerList* Document::list_at(std::span<const std::size_t> path) const {
    if (path.empty()) return nullptr;
    const LayerList* list = &layers;
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        if (path[k] >= list->size()) return nullptr;
        const Layer& l = (*list)[path[k]];
        if (!l.is_group()) return nullptr;
        list = &l.children();
    }
    return list;
}

const Layer* Document::layer_at(std::span<const std::size_t> path) const {
    const LayerList* list = list_at(path);
    if (!list || path.back() >= list->size()) return nullptr;
    return &(*list)[path.back()];
}

std::vector<LayerId> Document::all_layer_ids() const {
    std::vector<LayerId> ids;
    walk([&](const LayerEntry& e) {
        ids.push_back(e.layer->id);
        return true;
    });
    return ids;
}

Locks Document::inherited_locks(std::span<const std::size_t> path) const {
    Locks locks;
    for (std::size_t n = 1; n <= path.size(); ++n)
        if (const Layer* l = layer_at(path.first(n))) locks |= l->locks;
    return locks;
}

Locks Document::locks_of(LayerId id) const {
    const auto path = layer_path(id);
    return path ? inherited_locks(*path) : Locks{};
}

std::size_t Document::max_group_depth() const {
    std::size_t deepest = 0;
    walk([&](const LayerEntry& e) {
        deepest = std::max(deepest, e.depth);
        return true;
    });
    return deepest;
}

std::string Document::unique_layer_name(std::string_view base) const {
    std::unordered_set<std::string_view> taken;
    walk([&](const LayerEntry& e) {
        taken.insert(e.layer->name);
        return true;
    });
    // At most taken.size() candidates can be taken, so one of the first
    // taken.size() + 1 is free.
    std::string candidate;
    for (std::size_t n = 1;; ++n) {
        candidate.assign(base);
        candidate += ' ';
        candidate += std::to_string(n);
        if (!taken.contains(candidate)) return candidate;
    }
}

std::vector<ArtboardEntry> Document::artboards() const {
    std::vector<ArtboardEntry> out;
    for (const Layer& l : layers)
        if (const auto* g = l.content_as<GroupContent>(); g && g->artboard) out.push_back({l.name, l.id, &*g->artboard});
    return out;
}

std::optional<LayerId> Document::artboard_of(LayerId id) const {
    const auto path = layer_path(id);
    if (!path) return std::nullopt;
    const Layer& top = layers[(*path)[0]];
    if (top.is_artboard()) return top.id;
    return std::nullopt;
}

const Layer* Document::background_layer() const {
    if (layers.empty()) return nullptr;
    const Layer& bottom = layers[0];
    if (bottom.is_raster() && !bottom.clipped && bottom.locks.transparency && bottom.locks.position) return &bottom;
    return nullptr;
}

// ---- changing --------------------------------------------------------------------

LayerList* Document::mutable_list_at(std::span<const std::size_t> path) {
    LayerList* list = &layers;
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        auto* group = list->make_unique(path[k]).content_as<GroupContent>();
        if (!group) return nullptr;
        list = &group->children;
    }
    return list;
}

LayerId Document::insert_layer(std::optional<LayerId> anchor, Layer layer) {
    const LayerId id = layer.id;
    std::optional<IndexPath> path;
    if (anchor) path = layer_path(*anchor);
    if (path) mutable_list_at(*path)->insert(path->back() + 1, std::move(layer));
    else layers.push_back(std::move(layer));
    return id;
}

std::optional<Layer> Document::remove_layer(LayerId id) {
    const auto path = layer_path(id);
    if (!path) return std::nullopt;
    return mutable_list_at(*path)->take(path->back());
}

bool Document::move_layer_by(LayerId id, std::int32_t offset) {
    const auto path = layer_path(id);
    if (!path) return false;
    const std::int64_t from = static_cast<std::int64_t>(path->back());
    const std::int64_t to = from + offset;
    const std::int64_t len = static_cast<std::int64_t>(list_at(*path)->size());
    if (to < 0 || to >= len) return false;
    if (to != from) mutable_list_at(*path)->move(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    return true;
}

// ---- comps and ids ------------------------------------------------------------------

namespace {
geom::Rect comp_bounds(const Layer& layer) {
    return std::visit(
        [](const auto& c) -> geom::Rect {
            using C = std::remove_cvref_t<decltype(c)>;
            if constexpr (std::is_same_v<C, RasterContent>) return c.surface.content_bounds();
            else if constexpr (std::is_same_v<C, GroupContent>) return c.artboard ? c.artboard->rect : geom::Rect{};
            else if constexpr (std::is_same_v<C, TextContent> || std::is_same_v<C, ShapeContent> ||
                               std::is_same_v<C, SmartContent>)
                return c.cache ? c.cache->content_bounds() : geom::Rect{};
            else return geom::Rect{};
        },
        layer.content);
}
}  // namespace

std::vector<CompState> Document::capture_comp_states() const {
    std::vector<CompState> states;
    walk([&](const LayerEntry& e) {
        const Layer& l = *e.layer;
        CompState s;
        s.layer = l.id;
        s.visible = l.visible;
        const geom::Rect b = comp_bounds(l);
        if (!b.is_empty()) s.position = std::array<std::int32_t, 2>{b.x0, b.y0};
        s.appearance = CompAppearance{l.effects, l.opacity, l.fill_opacity, l.blend};
        states.push_back(std::move(s));
        return true;
    });
    return states;
}

std::vector<LayerId> LayerComp::missing_layers(const Document& doc) const {
    const auto ids = doc.all_layer_ids();
    const std::unordered_set<LayerId> present(ids.begin(), ids.end());
    std::vector<LayerId> missing;
    for (const auto& s : states)
        if (!present.contains(s.layer)) missing.push_back(s.layer);
    return missing;
}

void Document::detach_orphan_slices() {
    const auto ids = all_layer_ids();
    const std::unordered_set<LayerId> present(ids.begin(), ids.end());
    for (auto& s : slices.list) {
        if (!s.layer || present.contains(*s.layer)) continue;
        s.layer.reset();
        if (s.origin == SliceOrigin::Layer) s.origin = SliceOrigin::User;
    }
}

}  // namespace lf::doc
