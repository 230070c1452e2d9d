#include "engine/history.h"

#include <unordered_set>

#include "engine/surfaces.h"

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

// Calls fn for every surface of the list's layers, skipping a layer node that
// the next newer state (`newer`) holds at the same place, with all it holds.
template <class Fn>
void for_each_unshared_surface(const doc::LayerList& list, const doc::LayerList* newer, std::size_t level, Fn&& fn) {
    if (level > doc::kMaxWalkLevel) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (newer && i < newer->size() && list.shares(i, *newer, i)) continue;
        const doc::Layer& layer = list[i];
        for_each_own_surface(layer, fn);
        if (layer.is_group()) {
            const doc::Layer* counterpart = newer && i < newer->size() ? &(*newer)[i] : nullptr;
            for_each_unshared_surface(layer.children(),
                                      counterpart && counterpart->is_group() ? &counterpart->children() : nullptr,
                                      level + 1, fn);
        }
    }
}

// The same over a whole document: its layers against `newer`'s, then every
// surface outside the layers.
template <class Fn>
void for_each_unshared_surface(const doc::Document& d, const doc::Document* newer, Fn&& fn) {
    for_each_unshared_surface(d.layers, newer ? &newer->layers : nullptr, 0, fn);
    for (const auto& c : d.channels) fn(c.surface);
    if (d.selection) fn(*d.selection);
    if (d.quick_mask) fn(d.quick_mask->surface);
    for (const auto& p : d.patterns) fn(p.surface);
}

// Adds the bytes of tiles not seen before. Layer nodes the next newer state
// holds at the same place are skipped: their tiles were counted with that state.
struct TileCounter {
    std::unordered_set<std::uint64_t> seen;
    std::uint64_t bytes = 0;

    void add(const doc::Document& d, const doc::Document* newer = nullptr) {
        for_each_unshared_surface(d, newer, [&](const raster::Surface& s) {
            for (const auto& [key, tile] : s.tiles)
                if (tile && seen.insert(tile->serial).second) bytes += tile->bytes.size();
        });
    }
};

// The bytes of the tiles of `d` outside the layer nodes it shares with
// `newer` at the same places (tiles shared otherwise are counted again, so
// this bounds what `d` adds from above).
struct OwnBytes {
    std::uint64_t bytes = 0;
    void add(const doc::Document& d, const doc::Document* newer) {
        for_each_unshared_surface(d, newer, [&](const raster::Surface& s) {
            for (const auto& [key, tile] : s.tiles)
                if (tile) bytes += tile->bytes.size();
        });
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
