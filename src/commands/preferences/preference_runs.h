#pragma once
// The run operations of the preference, shortcut, menu and toolbar commands.

#include <string_view>

#include "commands/engine_names.h"

namespace lf::commands {

CommandResult run_prefs_get(Engine& engine, const Json& params);
CommandResult run_prefs_set(Engine& engine, const Json& params);
CommandResult run_prefs_reset(Engine& engine, const Json& params);
// The page of one preferences section: {"section", "title", "values"}; the
// section is params' `__section` ("general" when absent).
CommandResult pref_section_page(Engine& engine, const Json& params);
CommandResult run_keyboard_shortcuts(Engine& engine, const Json& params);
CommandResult run_edit_menus(Engine& engine, const Json& params);
CommandResult run_edit_toolbar(Engine& engine, const Json& params);

// The hold-to-use tools the interface handles itself; they carry shortcuts
// but are no registry commands.
struct TemporaryToolCommand {
    std::string_view id;
    std::string_view label;
    std::string_view shortcut;
};
inline constexpr TemporaryToolCommand kTemporaryToolCommands[] = {
    {"tools.temporary.hand", "Hand Tool (hold)", "Space"},
    {"tools.temporary.zoomIn", "Zoom In (hold, drag to scrub)", "Cmd+Space"},
    {"tools.temporary.zoomOut", "Zoom Out (hold)", "Cmd+Alt+Space"},
};

}  // namespace lf::commands
