#pragma once
// The undo history of one open document. Every state holds the shared
// Document of that moment (copies share unchanged layers and tiles), the
// layer selection that belonged to it and the label of the step that made it.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.h"

namespace lf::engine {

// The layer selection kept with every history state and put back by undo and redo.
struct SelectionSnapshot {
    std::optional<doc::LayerId> active;
    std::vector<doc::LayerId> selected;
    bool operator==(const SelectionSnapshot&) const = default;
};

struct HistoryState {
    std::shared_ptr<const doc::Document> document;
    SelectionSnapshot selection;
    std::string label;
    // Bytes of the tiles of layers this state does not share with the next
    // newer state (an upper bound of what it adds to the history), and that
    // state; recomputed when the neighbour changes.
    mutable std::optional<std::uint64_t> own_bytes;
    mutable std::weak_ptr<const doc::Document> own_bytes_against;
};

// What undo and redo hand back: the state's document and its selection.
struct HistoryStep {
    std::shared_ptr<const doc::Document> document;
    SelectionSnapshot selection;
};

class History {
public:
    // The selection and label of the current state.
    SelectionSnapshot current_selection;
    std::string current_label = "Open";
    // Oldest first.
    std::deque<HistoryState> undo_states;
    // Newest undone last.
    std::vector<HistoryState> redo_states;
    // The most undo states kept.
    std::size_t state_limit = 50;
    // Bytes the states may use; 0 = no limit.
    std::uint64_t memory_budget = 0;

    bool can_undo() const { return !undo_states.empty(); }
    bool can_redo() const { return !redo_states.empty(); }

    // Records one step: the previous document, with the current selection and
    // label, becomes the newest undo state; `label` and `selection` become
    // current; the redo states are cleared; the oldest states beyond the limit go.
    void push(std::string label, std::shared_ptr<const doc::Document> previous, SelectionSnapshot selection);
    // Steps back: the newest undo state becomes current and `current` goes to
    // the redo side with the current selection and label. None when there is
    // nothing to undo.
    std::optional<HistoryStep> undo(std::shared_ptr<const doc::Document> current);
    std::optional<HistoryStep> redo(std::shared_ptr<const doc::Document> current);

    // The document of undo state i (0 the oldest); none when out of range.
    std::shared_ptr<const doc::Document> document_at(std::size_t i) const;
    // The labels of the undo states, oldest first, then the current label.
    std::vector<std::string> state_labels() const;
    // Empties the redo list and removes the newest undo state; whether one was removed.
    bool pop_last();
    void relabel_current(std::string label) { current_label = std::move(label); }
    // Drops the oldest undo states beyond the state limit.
    void trim_to_limit();
    // Drops the oldest undo states while the memory of `current`, the redo
    // states and the undo states (newest first, each tile counted once) exceeds
    // the budget; keeps at least one undo state.
    void trim_to_memory_budget(const std::shared_ptr<const doc::Document>& current);
};

// The bytes of pixel storage a document holds (each tile counted once).
std::uint64_t document_pixel_bytes(const doc::Document& document);

}  // namespace lf::engine
