#pragma once
// The command registry: every command's descriptor in one immutable list,
// built once on first use and never changed. Lookups scan it in order and
// compare identifiers byte for byte.
//
// The engine knows no command family itself: the library above it that holds
// the families installs the function listing every descriptor (the program
// and the test programs do so before the first command runs).

#include <optional>
#include <string_view>
#include <vector>

#include "engine/command.h"

namespace lf::engine {

class Engine;

// Lists every descriptor in registry order; called once.
using CommandTableSource = std::vector<CommandDescriptor> (*)();

// Installs the source of the registry. Installing the same source again does
// nothing; a different one after the first is a broken invariant (panics).
void install_command_tables(CommandTableSource source);
bool command_tables_installed();

// The registry. The first call builds it from the installed source (panics
// when none is installed); concurrent first callers wait for the one build.
const std::vector<CommandDescriptor>& command_registry();
// The descriptor whose id equals `id` exactly; null when none.
const CommandDescriptor* find_command(std::string_view id);
// The position of a command in the registry (0-based).
std::optional<std::size_t> command_position(std::string_view id);

// Runs another command from inside a run operation: lookup, precondition,
// run; none of execute's bookkeeping (no default target, busy check,
// coalesce handling, fault containment or after-command step).
CommandResult run_command_direct(Engine& engine, std::string_view id, Json params);

}  // namespace lf::engine
