#pragma once
// The foreground and background colours of the tools: engine state, never a
// history step.

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// {"foreground"?, "background"?}: an unreadable or missing colour is left as it was.
CommandResult run_set_colors(Engine& engine, const Json& params);
CommandResult run_swap_colors(Engine& engine, const Json& params);
// Black foreground, white background.
CommandResult run_default_colors(Engine& engine, const Json& params);

}  // namespace lf::commands
