#pragma once
// One open document: its shared Document (replaced by changed copies, never
// edited in place), its history, the layer selection (active layer, anchor,
// selected layers), the channel view and the state kept beside the document
// (symmetry path, floating piece, export settings), with the revision
// counters that tell whether it has unsaved changes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "engine/channel_view.h"
#include "engine/command.h"
#include "engine/floating.h"
#include "engine/history.h"
#include "engine/live_stroke.h"
#include "geom/rect.h"

namespace lf::engine {

// "Show Only This Layer": the layer shown alone and the visibility states to restore.
struct SoloState {
    doc::LayerId layer = 0;
    std::optional<std::vector<std::pair<doc::LayerId, bool>>> restore;
};

class DocState {
public:
    std::shared_ptr<const doc::Document> document;
    History history;
    std::optional<doc::LayerId> active_layer;
    // Start of a range selection; one of the selected layers when set.
    std::optional<doc::LayerId> anchor_layer;
    // Selection order; holds the active layer whenever there is one.
    std::vector<doc::LayerId> selected_layers;
    std::vector<doc::LayerId> isolated_layers;
    std::vector<doc::LayerId> effects_collapsed;
    ChannelView channel_view;
    std::optional<std::string> file_path;
    // The coalesce key of the newest step.
    std::optional<std::string> coalesce_key;
    std::optional<SymmetryPath> symmetry;
    std::optional<SoloState> solo;
    std::optional<Json> export_settings;
    bool export_settings_flags[2] = {false, false};
    // Raised by every step, undo, redo and layer-selection change.
    std::uint64_t revision = 1;
    // The revision at the last save (or opening).
    std::uint64_t clean_revision = 1;
    std::optional<FloatingState> floating;
    // The only area the newest change touched; none: anything may have changed.
    std::optional<geom::Rect> dirty_region;

    // A new open document: history "Open", the topmost layer active and selected.
    static DocState open(doc::Document document, std::optional<std::string> file_path);
    static DocState open(std::shared_ptr<const doc::Document> document, std::optional<std::string> file_path);

    const doc::Document& doc() const { return *document; }
    std::uint64_t id() const { return document->id; }
    bool is_dirty() const { return revision != clean_revision; }

    // ---- layer selection -------------------------------------------------------------
    // Whether the id names a layer of the current document.
    bool resolves(doc::LayerId id) const;
    const doc::Layer* active() const;
    // Makes the selection consistent with the active layer (see the .cpp).
    void normalize_selection();
    void select_layers() { normalize_selection(); }
    // Undo and redo put a snapshot back.
    void restore_selection(const SelectionSnapshot& snapshot);
    // Selects the listed layers that exist; the first becomes active and anchor.
    void set_selection_from_list(const std::vector<doc::LayerId>& ids);
    // The selected ids in document order (the active layer alone when it is
    // not among them; empty without an active layer).
    std::vector<doc::LayerId> selected_layers_in_order() const;
    // The active layer, then the other selected layers in document order.
    std::vector<doc::LayerId> active_first_selection() const;
    SelectionSnapshot selection_snapshot() const { return {active_layer, selected_layers}; }
    void clamp_channel_targets() { channel_view.clamp_to(*document, active_layer); }

    // ---- history and revisions ------------------------------------------------------
    // Records one undo step (the previous document and the selection that was
    // current) and makes `label` and `selection` current.
    void push_history(std::string label, std::shared_ptr<const doc::Document> previous, SelectionSnapshot selection);
    // A change that is not an edit (layer selection, channel view): the
    // revision rises and a clean document stays clean.
    void view_change();
    // After a save to `path`.
    void mark_saved(std::string path);

    // ---- floating piece ----------------------------------------------------------------
    // A piece is current while the document is unchanged since the lift and
    // still has a selection.
    bool floating_is_current() const;
};

}  // namespace lf::engine
