#pragma once
// Layer comps of the active document: listing them, applying one (the
// document's own state kept first as the "Last Document State"), stepping to
// the next one and restoring the last document state.

#include <cstdint>

#include "doc/document.h"
#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// Puts the comp's recorded states back into the document: per layer that has
// a state (depth first), its position (moving the layer, linked mask and
// vectors included, so that its pixel bounds' top-left corner is the recorded
// one), visibility and appearance, each when the comp's switch is on or `force`.
void apply_layer_comp_states(doc::Document& document, const doc::LayerComp& comp, bool force);

// "no document open"; "the document has no layer comps".
std::expected<void, std::string> needs_layer_comps(const Engine& engine);
// "no document open"; "no comp has been applied over the document state".
std::expected<void, std::string> needs_last_document_state(const Engine& engine);

// Applies the comp with that id; step "Apply Layer Comp"; {"comp", "missingLayers"}.
CommandResult apply_layer_comp(Engine& engine, std::uint32_t id);
// The comp after (+1) or before (-1) the last applied one, wrapping round;
// the first (or last) when none is current.
CommandResult step_layer_comp(Engine& engine, int direction);

CommandResult run_list_layer_comps(Engine& engine, const Json& params);
CommandResult run_next_layer_comp(Engine& engine, const Json& params);
CommandResult run_restore_last_document_state(Engine& engine, const Json& params);

}  // namespace lf::commands
