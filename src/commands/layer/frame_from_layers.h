#pragma once
// Layer › New › Frame from Layers: the selected layers grouped, and the group
// masked to the rectangle their pixels cover, as one undo step.

#include <expected>
#include <string>

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// layer.new.frameFromLayers {"name"} → {"layer": group id, "frame": [x, y, w, h]}.
CommandResult run_frame_from_layers(Engine& engine, const Json& params);
// "no document open" / "no layer selected".
std::expected<void, std::string> can_frame_layers(const Engine& engine);

}  // namespace lf::commands
