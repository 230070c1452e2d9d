#pragma once
// Helpers of the layer command tests: a deep fingerprint of a document (its
// snapshot), documents built from JSON commands, and lookups by layer name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/describe.h"
#include "commands/document_snapshot_test_util.h"
#include "engine/engine.h"
#include "engine/engine_test_util.h"
#include "commands/layer/layer_tree_ops.h"
#include "commands/engine_names.h"

namespace lf::commands::testing {
using namespace lf::engine::testing;

// Equal fingerprints: equal documents as far as any command can tell.
inline std::string fingerprint(const doc::Document& d) { return snapshot(d); }
inline std::string fingerprint(const Engine& e) { return fingerprint(e.active()->doc()); }

// The active document's layer with that name (first in document order), or null.
inline const doc::Layer* layer_named(const Engine& e, std::string_view name) {
    const doc::Layer* found = nullptr;
    e.active()->doc().walk([&](const doc::LayerEntry& entry) {
        if (entry.layer->name != name) return true;
        found = entry.layer;
        return false;
    });
    return found;
}

inline doc::LayerId id_of(const Engine& e, std::string_view name) {
    const doc::Layer* l = layer_named(e, name);
    if (!l) {
        ADD_FAILURE() << "no layer " << name;
        return 0;
    }
    return l->id;
}

// The names of a list, bottom first.
inline std::vector<std::string> names_of(const doc::LayerList& list) {
    std::vector<std::string> out;
    for (const doc::Layer& l : list) out.push_back(l.name);
    return out;
}
inline std::vector<std::string> top_names(const Engine& e) { return names_of(e.active()->doc().layers); }

inline std::vector<std::string> history_of(const Engine& e) { return e.active()->history.state_labels(); }

// Several selected layers, `active` among them, as the Layers panel makes them.
inline void select_layers(Engine& e, const std::vector<doc::LayerId>& ids, doc::LayerId active) {
    set_layer_selection(e, ids, active);
}

// Opens `d` in the engine as the active document (history "Open", top layer active).
inline void open(Engine& e, doc::Document d) { e.add_document(std::move(d), std::nullopt); }

// A pixel layer of the working RGBA8 format filled with one colour over `r`.
inline doc::Layer filled_layer(std::string name, const geom::Rect& r, std::array<float, 4> rgba) {
    raster::Surface s(color::kRgba8);
    s.fill_rect(r, std::span<const float>(rgba.data(), 4));
    return doc::Layer::create(std::move(name), doc::RasterContent{std::move(s)});
}

}  // namespace lf::commands::testing
