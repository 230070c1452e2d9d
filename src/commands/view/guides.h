#pragma once
// The single-guide commands: new, move, delete and clear ruler guides.
// `orientation` "vertical" picks the vertical list, anything else the
// horizontal one; `position` any JSON number; `index` a non-negative integer.

#include <string_view>
#include <vector>

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// operation "new", "move", "delete" or "clear"; steps "New Guide", "Move
// Guide", "Delete Guide", "Clear Guides". Errors "missing `position`", "no such guide".
CommandResult run_guides(Engine& engine, const Json& params, std::string_view operation);

CommandResult run_new_guide(Engine& engine, const Json& params);
CommandResult run_move_guide(Engine& engine, const Json& params);
CommandResult run_delete_guide(Engine& engine, const Json& params);
CommandResult run_clear_guides(Engine& engine, const Json& params);

// The descriptors of the four guide commands, their schema texts generated
// from their parameter declarations.
std::vector<CommandDescriptor> guide_commands();

}  // namespace lf::commands
