#pragma once
// New layers and groups, duplicating and deleting layers: the single-layer
// commands and their multi-layer forms (every selected layer at once), and
// grouping layers into a new group.

#include "doc/document.h"
#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// A new transparent pixel layer in the document's working pixel format
// (no tiles), with the defaults of a new layer.
doc::Layer new_pixel_layer(const doc::Document& document, std::string name);
// A new empty group: the defaults of a new layer with blend mode Pass Through.
doc::Layer new_group_layer(std::string name);

// layer.new.layer / layer.new.group {"name"} → {"layer": id}, steps "New Layer" / "New Group".
CommandResult run_new_layer(Engine& engine, const Json& params);
CommandResult run_new_group(Engine& engine, const Json& params);
// layer.duplicate {"layer"} → {"layer": id of the copy} ("Duplicate Layer");
// without the key and with several layers selected, duplicate_selected_layers.
CommandResult run_duplicate_layer(Engine& engine, const Json& params);
// layer.delete {"layer"} → null ("Delete Layer"); without the key and with
// several layers selected, delete_selected_layers.
CommandResult run_delete_layer(Engine& engine, const Json& params);

// Every outermost selected layer copied above itself → {"layers": [copies]}
// ("Duplicate Layers"); the copies become the selection.
CommandResult duplicate_selected_layers(Engine& engine);
// Every outermost selected layer removed → {"deleted": n} ("Delete Layers");
// a document keeps at least one layer.
CommandResult delete_selected_layers(Engine& engine);

// layer.groupLayers / layer.new.groupFromLayers {"layer", "name"} → {"layer": id}
// ("Group Layers"): the layer, else the selected layers, moved into a new
// group that takes the place of the topmost of them.
CommandResult run_group_layers(Engine& engine, const Json& params);

// At least one selected layer, else "no layer selected" (also without a document).
std::expected<void, std::string> needs_selected_layer(const Engine& engine);

}  // namespace lf::commands
