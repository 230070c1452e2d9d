#pragma once
// Edit › Toggle Last State: redo one step when there is one, else undo one.

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// true when a history state was applied; false when there was none to apply
// or a job works on the document. NoActiveDocument without a document.
CommandResult run_toggle_last_state(Engine& engine, const Json& params);

}  // namespace lf::commands
