#pragma once
// The command registry: every command's descriptor in one immutable list,
// built once on first use and never changed. Lookups scan it in order and
// compare identifiers byte for byte.

#include <string_view>
#include <vector>

#include "engine/command.h"

namespace lf::engine {

class Engine;

// The registry (821 descriptors). The first call builds it; concurrent first
// callers wait for the one build.
const std::vector<CommandDescriptor>& command_registry();
// The descriptors in registry order: core rows 1-50, the generated adjustment
// commands, the family tables and the further core rows, each at its position.
std::vector<CommandDescriptor> build_command_registry();
// The descriptor whose id equals `id` exactly; null when none.
const CommandDescriptor* find_command(std::string_view id);
// The position of a command in the registry (0-based).
std::optional<std::size_t> command_position(std::string_view id);

// Runs another command from inside a run operation: lookup, precondition,
// run; none of execute's bookkeeping (no default target, busy check,
// coalesce handling, fault containment or after-command step).
CommandResult run_command_direct(Engine& engine, std::string_view id, Json params);

}  // namespace lf::engine
