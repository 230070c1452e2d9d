#pragma once
// The in-memory document and the operations that find, insert, remove and move
// layers in its tree.
//
// A Document is a value. The engine shares the current version by reference
// count (std::shared_ptr<const Document>) and a command edits a copy, which is
// cheap: the layer tree and the pixel tiles are shared between the copies and
// copied node by node, tile by tile, only where the copy is changed (see
// layer.h). Jobs and the compositor read a snapshot that never changes.
//
// Layers are addressed by id (unique in the process) or by index path: the
// position in the top list, then the position in each group's children.
// Every list runs bottom to top. Tree operations never fail with an error: ids
// and paths that are not in the tree give none, false or all-clear locks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "color/pixel_format.h"
#include "doc/document_records.h"
#include "doc/duotone.h"
#include "doc/layer.h"
#include "doc/layer_comp.h"
#include "doc/measurement.h"
#include "doc/pattern.h"
#include "doc/shared_list.h"
#include "doc/slices.h"
#include "doc/text.h"

namespace lf::doc {

using IndexPath = std::vector<std::size_t>;

// One row of the tree walk.
struct LayerEntry {
    IndexPath path;
    // 0 for the top list (path length - 1).
    std::size_t depth = 0;
    const Layer* layer = nullptr;
};

struct ArtboardEntry {
    std::string name;
    LayerId id = 0;
    const Artboard* artboard = nullptr;
};

struct CanvasSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const CanvasSize&) const = default;
};

struct Document {
    std::uint64_t id = 0;
    std::string name;
    CanvasSize size;
    float resolution_dpi = 72;
    color::ColorMode mode = color::ColorMode::Rgb;
    color::SampleType depth = color::SampleType::U8;
    std::optional<SharedBytes> icc_profile;
    // The top list of the tree, bottom first.
    LayerList layers;
    std::vector<Channel> channels;
    Guides guides;
    std::optional<raster::Surface> selection;
    DocumentMetadata metadata;
    GlobalLight global_light;
    std::vector<NamedPath> paths;
    std::optional<Path> work_path;
    std::optional<ClippingPath> clipping_path;
    std::optional<Channel> quick_mask;
    std::vector<DocumentPattern> patterns;
    std::optional<ColorTable> color_table;
    std::optional<Duotone> duotone;
    std::vector<LayerComp> layer_comps;
    std::optional<std::uint32_t> last_applied_comp;
    // The layer states that "Last Document State" restores.
    std::optional<LayerComp> last_document_state;
    Variables variables;
    std::optional<Timeline> timeline;
    Measurement measurement;
    std::vector<Note> notes;
    TextStyles text_styles;
    Slices slices;

    // A document as importers create it: a fresh id, resolution 72, global
    // light 120/30, no layers, no profile and default everything else.
    static Document new_empty(std::string name, std::int32_t width, std::int32_t height, color::ColorMode mode,
                              color::SampleType depth);

    geom::Rect canvas_rect() const { return {0, 0, size.width, size.height}; }

    // ---- reading the tree ----------------------------------------------------

    // Every layer, depth first, parents before children, each list from
    // position 0 upward; hidden layers and empty groups included.
    std::vector<LayerEntry> layer_index_paths() const;
    // Calls fn(entry) for every layer in walk order without building the list;
    // fn returns false to stop.
    void walk(const std::function<bool(const LayerEntry&)>& fn) const;
    std::optional<IndexPath> layer_path(LayerId id) const;
    const Layer* layer(LayerId id) const;
    const Layer* layer_at(std::span<const std::size_t> path) const;
    // The list that holds the layer at `path` (the top list for a one-element
    // path); none when the path is not valid up to its parent.
    const LayerList* list_at(std::span<const std::size_t> path) const;
    // Every id of the tree.
    std::vector<LayerId> all_layer_ids() const;

    // The lock flags of the layer at `path` ORed with those of every group above it.
    Locks inherited_locks(std::span<const std::size_t> path) const;
    Locks locks_of(LayerId id) const;
    // The deepest level of a non-empty list: 0 without groups, 1 for a group
    // holding layers.
    std::size_t max_group_depth() const;
    // The base followed by a space and the first n = 1, 2, ... whose name no
    // layer of the tree carries; never the base alone.
    std::string unique_layer_name(std::string_view base) const;
    // Top-level artboards in list order.
    std::vector<ArtboardEntry> artboards() const;
    // The id of the top-level artboard that is or holds the layer.
    std::optional<LayerId> artboard_of(LayerId id) const;
    // The Background layer: the bottom top-level layer when it is an unclipped
    // pixel layer with both its transparency and its position lock set.
    // (Its visibility is the caller's business: the compositor uses it only
    // when it is visible.)
    const Layer* background_layer() const;

    // ---- changing the tree -----------------------------------------------------

    // With an anchor found in the tree, directly above it in the anchor's own
    // list; otherwise on top of the top list. The layer keeps its own id, which
    // is the result.
    LayerId insert_layer(std::optional<LayerId> anchor, Layer layer);
    // Takes the layer out (with its children); none when absent.
    std::optional<Layer> remove_layer(LayerId id);
    // Moves the layer within its own list by `offset` positions (positive is
    // up); false, and nothing changes, when the id is absent or the new
    // position falls outside the list.
    bool move_layer_by(LayerId id, std::int32_t offset);

    // Runs fn(Layer&) on the layer, copying shared nodes on the way (see
    // layer.h). False, fn not run, when the id or path is not in the tree.
    template <class F>
    bool edit_layer(LayerId id, F&& fn);
    template <class F>
    bool edit_layer_at(std::span<const std::size_t> path, F&& fn);
    // Runs fn(LayerList&) on the list that holds the layer at `path` (for a
    // one-element path, the top list).
    template <class F>
    bool edit_list_of(std::span<const std::size_t> path, F&& fn);

    // ---- comps, ids ---------------------------------------------------------------

    // One state per layer in walk order.
    std::vector<CompState> capture_comp_states() const;

    // Clears slice layers that name no layer of the tree.
    void detach_orphan_slices();

private:
    LayerList* mutable_list_at(std::span<const std::size_t> path);
};

// ---- templates -------------------------------------------------------------------

template <class F>
bool Document::edit_list_of(std::span<const std::size_t> path, F&& fn) {
    if (path.empty() || !list_at(path)) return false;
    LayerList* list = mutable_list_at(path);
    std::forward<F>(fn)(*list);
    return true;
}

template <class F>
bool Document::edit_layer_at(std::span<const std::size_t> path, F&& fn) {
    if (!layer_at(path)) return false;
    LayerList* list = mutable_list_at(path);
    list->edit(path.back(), std::forward<F>(fn));
    return true;
}

template <class F>
bool Document::edit_layer(LayerId id, F&& fn) {
    const auto path = layer_path(id);
    if (!path) return false;
    return edit_layer_at(*path, std::forward<F>(fn));
}

}  // namespace lf::doc
