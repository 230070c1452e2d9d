#pragma once
// Moving layers in the stack: the Layer › Arrange commands (one place up or
// down, to the top or the bottom of the layer's own sibling list), Reverse,
// and layer.moveTo (above or below another layer, or into a group). Also the
// scanner import entry of File › Import, which only reports.

#include <cstdint>
#include <expected>
#include <string>

#include <vector>

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// Steps of arrange_layers beyond one place: to the top and to the bottom.
inline constexpr std::int32_t kArrangeToFront = 2147483647;
inline constexpr std::int32_t kArrangeToBack = -2147483647 - 1;

// Moves the `layer` parameter's layer (else the active layer) within its
// sibling list by `step` (+1, -1, or one of the two ends) as one step
// "Arrange"; Failed("layer can't move further") when it cannot move at all.
CommandResult arrange_layers(Engine& engine, const Json& params, std::int32_t step);

CommandResult run_arrange_bring_forward(Engine& engine, const Json& params);
CommandResult run_arrange_send_backward(Engine& engine, const Json& params);
CommandResult run_arrange_bring_to_front(Engine& engine, const Json& params);
CommandResult run_arrange_send_to_back(Engine& engine, const Json& params);
// The descriptors of the four commands above, their schema generated from
// their parameter declaration.
std::vector<CommandDescriptor> arrange_commands();

// Two or more selected layers, else "select two or more layers" (also without a document).
std::expected<void, std::string> needs_two_layers(const Engine& engine);
// layer.arrange.reverse: the selected layers' positions receive them in reverse order.
CommandResult run_arrange_reverse(Engine& engine, const Json& params);

// layer.moveTo {"layer", "target", "position": "above|below|into"}.
CommandResult run_layer_move_to(Engine& engine, const Json& params);

// file.import.wiaSupport: the fixed report that no device enumeration exists here.
CommandResult run_wia_support(Engine& engine, const Json& params);

}  // namespace lf::commands
