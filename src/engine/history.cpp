#include "engine/history.h"

#include <unordered_set>


namespace lf::engine {

void History::push(std::string label, std::shared_ptr<const doc::Document> previous, SelectionSnapshot selection) {
    undo_states.push_back(HistoryState{std::move(previous), std::move(current_selection), std::move(current_label), {}, {}});
    current_label = std::move(label);
    current_selection = std::move(selection);
    redo_states.clear();
    trim_to_limit();
}

std::optional<HistoryStep> History::undo(std::shared_ptr<const doc::Document> current) {
    if (undo_states.empty()) return std::nullopt;
    HistoryState state = std::move(undo_states.back());
    undo_states.pop_back();
    redo_states.push_back(HistoryState{std::move(current), current_selection, std::move(current_label), {}, {}});
    current_label = std::move(state.label);
    current_selection = state.selection;
    return HistoryStep{std::move(state.document), std::move(state.selection)};
}

std::optional<HistoryStep> History::redo(std::shared_ptr<const doc::Document> current) {
    if (redo_states.empty()) return std::nullopt;
    HistoryState state = std::move(redo_states.back());
    redo_states.pop_back();
    undo_states.push_back(HistoryState{std::move(current), current_selection, std::move(current_label), {}, {}});
    current_label = std::move(state.label);
    current_selection = state.selection;
    return HistoryStep{std::move(state.document), std::move(state.selection)};
}

std::shared_ptr<const doc::Document> History::document_at(std::size_t i) const {
    if (i >= undo_states.size()) return nullptr;
    return undo_states[i].document;
}

std::vector<std::string> History::state_labels() const {
    std::vector<std::string> out;
    out.reserve(undo_states.size() + 1);
    for (const auto& s : undo_states) out.push_back(s.label);
    out.push_back(current_label);
    return out;
}

bool History::pop_last() {
    redo_states.clear();
    if (undo_states.empty()) return false;
    undo_states.pop_back();
    return true;
}

void History::trim_to_limit() {
    const std::size_t limit = state_limit == 0 ? 1 : state_limit;
    while (undo_states.size() > limit) undo_states.pop_front();
}

namespace {

// Adds the bytes of tiles not seen before. A layer node that the next newer
// state holds at the same place is skipped with all it holds: its tiles were
// counted with that state.
struct TileCounter {
    std::unordered_set<std::uint64_t> seen;
    std::uint64_t bytes = 0;

    void add_surface(const raster::Surface& s) {
        for (const auto& [key, tile] : s.tiles) {
            if (tile && seen.insert(tile->serial).second) bytes += tile->bytes.size();
        }
    }

    void add_list(const doc::LayerList& list, const doc::LayerList* newer, std::size_t level) {
        if (level > doc::kMaxWalkLevel) return;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (newer && i < newer->size() && list.shares(i, *newer, i)) continue;
            const doc::Layer& layer = list[i];
            const doc::Layer* counterpart = newer && i < newer->size() ? &(*newer)[i] : nullptr;
            // The layer's own surfaces, then its children against the counterpart's.
            if (const auto* r = layer.content_as<doc::RasterContent>()) add_surface(r->surface);
            if (const auto* t = layer.content_as<doc::TextContent>(); t && t->cache) add_surface(*t->cache);
            if (const auto* sh = layer.content_as<doc::ShapeContent>(); sh && sh->cache) add_surface(*sh->cache);
            if (const auto* sm = layer.content_as<doc::SmartContent>()) {
                if (sm->cache) add_surface(*sm->cache);
                if (sm->filter_mask) add_surface(sm->filter_mask->surface);
            }
            if (layer.mask) add_surface(layer.mask->surface);
            if (layer.fill_cache) add_surface(layer.fill_cache->surface);
            if (layer.video) {
                for (const auto& f : layer.video->frames) add_surface(f);
            }
            if (layer.is_group()) {
                const doc::LayerList* newer_children =
                    counterpart && counterpart->is_group() ? &counterpart->children() : nullptr;
                add_list(layer.children(), newer_children, level + 1);
            }
        }
    }

    void add(const doc::Document& d, const doc::Document* newer = nullptr) {
        add_list(d.layers, newer ? &newer->layers : nullptr, 0);
        for (const auto& c : d.channels) add_surface(c.surface);
        if (d.selection) add_surface(*d.selection);
        if (d.quick_mask) add_surface(d.quick_mask->surface);
        for (const auto& p : d.patterns) add_surface(p.surface);
    }
};

// The bytes of the tiles of `d` outside the layer nodes it shares with
// `newer` at the same places (tiles shared otherwise are counted again, so
// this bounds what `d` adds from above).
struct OwnBytes {
    std::uint64_t bytes = 0;
    void add_surface(const raster::Surface& s) {
        for (const auto& [key, tile] : s.tiles) {
            if (tile) bytes += tile->bytes.size();
        }
    }
    void add_list(const doc::LayerList& list, const doc::LayerList* newer, std::size_t level) {
        if (level > doc::kMaxWalkLevel) return;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (newer && i < newer->size() && list.shares(i, *newer, i)) continue;
            const doc::Layer& layer = list[i];
            for_each_layer_surface_shallow(layer);
            if (layer.is_group()) {
                const doc::Layer* counterpart = newer && i < newer->size() ? &(*newer)[i] : nullptr;
                add_list(layer.children(), counterpart && counterpart->is_group() ? &counterpart->children() : nullptr,
                         level + 1);
            }
        }
    }
    void for_each_layer_surface_shallow(const doc::Layer& layer) {
        if (const auto* r = layer.content_as<doc::RasterContent>()) add_surface(r->surface);
        if (const auto* t = layer.content_as<doc::TextContent>(); t && t->cache) add_surface(*t->cache);
        if (const auto* sh = layer.content_as<doc::ShapeContent>(); sh && sh->cache) add_surface(*sh->cache);
        if (const auto* sm = layer.content_as<doc::SmartContent>()) {
            if (sm->cache) add_surface(*sm->cache);
            if (sm->filter_mask) add_surface(sm->filter_mask->surface);
        }
        if (layer.mask) add_surface(layer.mask->surface);
        if (layer.fill_cache) add_surface(layer.fill_cache->surface);
        if (layer.video) {
            for (const auto& f : layer.video->frames) add_surface(f);
        }
    }
    void add(const doc::Document& d, const doc::Document* newer) {
        add_list(d.layers, newer ? &newer->layers : nullptr, 0);
        for (const auto& c : d.channels) add_surface(c.surface);
        if (d.selection) add_surface(*d.selection);
        if (d.quick_mask) add_surface(d.quick_mask->surface);
        for (const auto& p : d.patterns) add_surface(p.surface);
    }
};

}  // namespace

void History::trim_to_memory_budget(const std::shared_ptr<const doc::Document>& current_document) {
    if (memory_budget == 0 || undo_states.size() <= 1 || !current_document) return;
    const doc::Document& current = *current_document;
    if (redo_states.empty()) {
        // A cheap upper bound first: when even that fits, nothing goes.
        OwnBytes bound;
        bound.add(current, nullptr);
        std::shared_ptr<const doc::Document> newer = current_document;
        for (std::size_t i = undo_states.size(); i-- > 0;) {
            const HistoryState& st = undo_states[i];
            if (!st.document) continue;
            const auto against = st.own_bytes_against.lock();
            if (!st.own_bytes || against != newer) {
                OwnBytes own;
                own.add(*st.document, newer.get());
                st.own_bytes = own.bytes;
                st.own_bytes_against = newer;
            }
            bound.bytes += *st.own_bytes;
            newer = st.document;
        }
        if (bound.bytes <= memory_budget) return;
    }
    TileCounter counter;
    counter.add(current);
    for (const auto& s : redo_states) {
        if (s.document) counter.add(*s.document);
    }
    // Walk from the newest undo state back; the first state that crosses the
    // budget and everything older go, keeping at least one.
    std::size_t keep = 0;
    const doc::Document* newer = &current;
    for (std::size_t i = undo_states.size(); i-- > 0;) {
        if (undo_states[i].document) {
            counter.add(*undo_states[i].document, newer);
            newer = undo_states[i].document.get();
        }
        if (counter.bytes > memory_budget && keep >= 1) break;
        ++keep;
    }
    while (undo_states.size() > keep) undo_states.pop_front();
}

std::uint64_t document_pixel_bytes(const doc::Document& document) {
    TileCounter counter;
    counter.add(document);
    return counter.bytes;
}

}  // namespace lf::engine
