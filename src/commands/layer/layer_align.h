#pragma once
// Aligning the selected layers' pixel bounds to one edge or centre of a
// reference rectangle, and distributing three or more of them evenly by an
// edge, a centre or equal gaps. Linked layers follow; position locks refuse.

#include <string_view>

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// `to`: "auto" (default), "layers", "selection" or "canvas"; step "Align"; {"moved": n}.
CommandResult run_align_layers(Engine& engine, const Json& params, std::string_view edge);
// Edge names, or "horizontally" / "vertically" for equal gaps; step "Distribute"; {"moved": n}.
CommandResult run_distribute(Engine& engine, std::string_view kind);

CommandResult run_align_top_edges(Engine& engine, const Json& params);
CommandResult run_align_vertical_centers(Engine& engine, const Json& params);
CommandResult run_align_bottom_edges(Engine& engine, const Json& params);
CommandResult run_align_left_edges(Engine& engine, const Json& params);
CommandResult run_align_horizontal_centers(Engine& engine, const Json& params);
CommandResult run_align_right_edges(Engine& engine, const Json& params);
CommandResult run_distribute_top_edges(Engine& engine, const Json& params);
CommandResult run_distribute_vertical_centers(Engine& engine, const Json& params);
CommandResult run_distribute_bottom_edges(Engine& engine, const Json& params);
CommandResult run_distribute_left_edges(Engine& engine, const Json& params);
CommandResult run_distribute_horizontal_centers(Engine& engine, const Json& params);
CommandResult run_distribute_right_edges(Engine& engine, const Json& params);
CommandResult run_distribute_horizontally(Engine& engine, const Json& params);
CommandResult run_distribute_vertically(Engine& engine, const Json& params);

}  // namespace lf::commands
