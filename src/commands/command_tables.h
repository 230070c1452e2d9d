#pragma once
// Every command of the editor: the family tables joined in registry order,
// and the call that hands them to the engine's registry.

#include <vector>

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {
// The descriptors in registry order: core rows 1-50, the generated adjustment
// commands, the family tables and the further core rows, each at its position.
std::vector<CommandDescriptor> build_command_registry();
}  // namespace lf::commands

namespace lf::commands {

// The registry's descriptors, in order (a fresh list each call).
std::vector<engine::CommandDescriptor> command_tables();

// Installs command_tables as the engine's registry source. Call once before
// the first command runs (the program's entry and every test program do);
// calling it again does nothing.
void install();

}  // namespace lf::commands
