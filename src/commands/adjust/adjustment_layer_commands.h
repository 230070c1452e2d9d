#pragma once
// Adjustment layers: layer.newAdjustmentLayer.<kind> adds one above the active
// layer, layer.setAdjustment changes the settings of an existing one.

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// The kind comes from `__kind` (absent or not text: "invert"); the layer is
// named "{kind name} n" and inserted above the active layer (on top without
// one); step "New {kind name} Layer"; {"layer": id}.
CommandResult run_new_adjustment_layer(Engine& engine, const Json& params);
// {"layer"?, settings...}: without settings the kind's defaults, else the
// settings over the current ones; step "Modify Adjustment"; null.
CommandResult run_set_adjustment(Engine& engine, const Json& params);

}  // namespace lf::commands
