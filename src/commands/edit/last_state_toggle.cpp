#include "commands/edit/last_state_toggle.h"

#include "engine/engine.h"

namespace lf::commands {

CommandResult run_toggle_last_state(Engine& engine, const Json&) {
    const DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    return Json(state->history.can_redo() ? engine.redo() : engine.undo());
}

}  // namespace lf::commands
