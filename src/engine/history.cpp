#include "engine/history.h"

#include <unordered_set>

#include "engine/surfaces.h"

namespace lf::engine {

void History::push(std::string label, std::shared_ptr<const doc::Document> previous, SelectionSnapshot selection) {
    undo_states.push_back(HistoryState{std::move(previous), std::move(current_selection), std::move(current_label)});
    current_label = std::move(label);
    current_selection = std::move(selection);
    redo_states.clear();
    trim_to_limit();
}

std::optional<HistoryStep> History::undo(std::shared_ptr<const doc::Document> current) {
    if (undo_states.empty()) return std::nullopt;
    HistoryState state = std::move(undo_states.back());
    undo_states.pop_back();
    redo_states.push_back(HistoryState{std::move(current), current_selection, std::move(current_label)});
    current_label = std::move(state.label);
    current_selection = state.selection;
    return HistoryStep{std::move(state.document), std::move(state.selection)};
}

std::optional<HistoryStep> History::redo(std::shared_ptr<const doc::Document> current) {
    if (redo_states.empty()) return std::nullopt;
    HistoryState state = std::move(redo_states.back());
    redo_states.pop_back();
    undo_states.push_back(HistoryState{std::move(current), current_selection, std::move(current_label)});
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

// Adds the bytes of tiles not seen before.
struct TileCounter {
    std::unordered_set<std::uint64_t> seen;
    std::uint64_t bytes = 0;
    void add(const doc::Document& d) {
        for_each_document_surface(d, [&](const raster::Surface& s) {
            for (const auto& [key, tile] : s.tiles) {
                if (tile && seen.insert(tile->serial).second) bytes += tile->bytes.size();
            }
        });
    }
};

}  // namespace

void History::trim_to_memory_budget(const doc::Document& current) {
    if (memory_budget == 0 || undo_states.size() <= 1) return;
    TileCounter counter;
    counter.add(current);
    for (const auto& s : redo_states) {
        if (s.document) counter.add(*s.document);
    }
    // Walk from the newest undo state back; the first state that crosses the
    // budget and everything older go, keeping at least one.
    std::size_t keep = 0;
    for (std::size_t i = undo_states.size(); i-- > 0;) {
        if (undo_states[i].document) counter.add(*undo_states[i].document);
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
