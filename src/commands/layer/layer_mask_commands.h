#pragma once
// Clipping masks and layer masks: the clipped flag of a layer, and giving a
// layer a white, black or selection-shaped mask or removing it. A Background
// layer that gains a mask becomes a normal layer ("Layer 0").

#include <optional>
#include <string>
#include <vector>

#include "doc/layer_mask.h"

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// Replaces the mask of the `layer` parameter's layer (else the active layer)
// by `mask` (none removes it) as one step under `label`.
CommandResult set_layer_mask(Engine& engine, const Json& params, std::string label, std::optional<doc::LayerMask> mask);

CommandResult run_create_clipping_mask(Engine& engine, const Json& params);
CommandResult run_release_clipping_mask(Engine& engine, const Json& params);
CommandResult run_layer_mask_reveal_all(Engine& engine, const Json& params);
CommandResult run_layer_mask_hide_all(Engine& engine, const Json& params);
CommandResult run_layer_mask_reveal_selection(Engine& engine, const Json& params);
CommandResult run_layer_mask_delete(Engine& engine, const Json& params);

// The descriptors of the clipping and layer-mask commands above, their
// schema generated from the layer-only declaration.
std::vector<CommandDescriptor> layer_mask_commands();

}  // namespace lf::commands
