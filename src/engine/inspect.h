#pragma once
// The engine state, one open document and one layer as JSON for automation
// clients and scripts: a stable interface read by key. Nothing here changes
// anything or fails.

#include <vector>

#include "doc/document.h"
#include "engine/command.h"

namespace lf::engine {

class Engine;
class DocState;

Json inspect_session(const Engine& engine);
Json inspect_document(const Engine& engine, const DocState& state);
Json inspect_layer_tree(const doc::Layer& layer, const std::vector<doc::LayerId>& selected);

// The adjustment in its externally tagged form ("Invert", {"Posterize": {"levels": 4}}).
Json adjustment_json(const doc::Adjustment& adjustment);
// The Channels panel's list of the open document (composite, colour
// channels, extra channels, quick mask, target, mask view).
Json channel_list_json(const Engine& engine, const DocState& state);
// null, or {"layer", "mode"} while the active layer's mask is shown for editing.
Json mask_view_json(const DocState& state);

}  // namespace lf::engine
