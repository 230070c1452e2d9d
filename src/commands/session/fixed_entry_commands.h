// Run operations of fixed-argument command entries whose bodies live in the
// engine core; their descriptor rows belong to the family tables.
#pragma once

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// layer.layerStyle.clear: the layer's style back to that of a layer that
// never had one, as the step "Clear Layer Style" (also without effects).
CommandResult run_layer_style_clear(Engine& engine, const Json& params);
// channel.list: the channel list of the active document, or null without one.
CommandResult run_channel_list(Engine& engine, const Json& params);
// channel.target.composite: targets the composite (a view change) and
// answers the channel list.
CommandResult run_channel_target_composite(Engine& engine, const Json& params);

}  // namespace lf::commands
