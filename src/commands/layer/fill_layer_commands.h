#pragma once
// Fill layers: a solid colour or a two-colour gradient painting the whole
// canvas, added above the active layer.

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// {"color"} (default the foreground colour) → {"layer": id}; "Color Fill n";
// step "New Color Fill Layer".
CommandResult run_new_solid_fill_layer(Engine& engine, const Json& params);
// {"from" (foreground), "to" (background), "angle" (90), "style" (linear),
// "reverse"} → {"layer": id}; "Gradient Fill n"; step "New Gradient Fill Layer".
CommandResult run_new_gradient_fill_layer(Engine& engine, const Json& params);

}  // namespace lf::commands
