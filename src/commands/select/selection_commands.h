#pragma once
// The core selection commands (all, deselect, inverse, the rectangular and
// elliptical marquee, reselect) and Clear. A selection is a Grayscale U8
// surface without alpha whose default pixel is 0; no selection is its absence.

#include <optional>
#include <string>

#include "doc/document.h"
#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// "no selection" unless the active document has a selection.
std::expected<void, std::string> needs_selection(const Engine& engine);
// "no document open"; "there is no selection to restore" when
// last_selection_in_history finds none.
std::expected<void, std::string> needs_selection_to_restore(const Engine& engine);

// None without an active document or while it has a selection; otherwise the
// selection of the newest undo state that has one.
std::optional<raster::Surface> last_selection_in_history(const Engine& engine);

struct Marquee {
    geom::Rect rect;  // unclipped
    bool ellipse = false;
    bool anti_alias = true;
    float feather = 0;  // 0..1000
    std::string mode = "replace";
};

// The marquee combined with the current selection by mode ("add",
// "subtract", "intersect"; anything else replaces), committed under `label`.
CommandResult apply_marquee_selection(Engine& engine, std::string label, const Marquee& marquee);

CommandResult run_select_all(Engine& engine, const Json& params);
CommandResult run_deselect(Engine& engine, const Json& params);
CommandResult run_select_inverse(Engine& engine, const Json& params);
CommandResult run_select_rect(Engine& engine, const Json& params);
CommandResult run_edit_clear(Engine& engine, const Json& params);
CommandResult run_reselect(Engine& engine, const Json& params);

}  // namespace lf::commands
