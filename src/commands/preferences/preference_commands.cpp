// Preferences by path, one page per preferences section, and the keyboard
// shortcut, menu and toolbar customisation.

#include <algorithm>

#include "commands/families.h"
#include "commands/preferences/preference_runs.h"
#include "commands/table.h"
#include "engine/preconditions.h"

namespace lf::commands {
namespace {

template <std::size_t N>
struct Section {
    char text[N]{};
    constexpr Section(const char (&s)[N]) { std::copy_n(s, N, text); }
};

// A page command answers its own section's page; the params are not used.
template <Section S>
CommandResult run_page(Engine& engine, const Json&) {
    return pref_section_page(engine, Json{{"__section", S.text}});
}

constexpr families::Row kRows[] = {
    {.id = "prefs.get", .title = "Get Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({"path":"section.key"?=everything (e.g. "performance.historyStates", "colorSettings.workingRgb")})", .check = always_available, .run = run_prefs_get, .traits = {.floating = FloatingRule::Keep}},
    {.id = "prefs.set", .title = "Set Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({"path":"section.key","value":json} or {"values":{"section.key":json,…}} (validated; all or nothing))", .check = always_available, .run = run_prefs_set, .traits = {.floating = FloatingRule::Keep}},
    {.id = "prefs.reset", .title = "Reset Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({"path":"section|section.key"?=everything})", .check = always_available, .run = run_prefs_reset, .traits = {.floating = FloatingRule::Keep}},
    {.id = "edit.preferences.general", .title = "General…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"general">},
    {.id = "edit.preferences.interface", .title = "Interface…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"interface">},
    {.id = "edit.preferences.workspace", .title = "Workspace…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"workspace">},
    {.id = "edit.preferences.tools", .title = "Tools…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"tools">},
    {.id = "edit.preferences.historyLog", .title = "History Log…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"historyLog">},
    {.id = "edit.preferences.fileHandling", .title = "File Handling…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"fileHandling">},
    {.id = "edit.preferences.export", .title = "Export…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"export">},
    {.id = "edit.preferences.performance", .title = "Performance…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"performance">},
    {.id = "edit.preferences.scratchDisks", .title = "Scratch Disks…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"scratchDisks">},
    {.id = "edit.preferences.cursors", .title = "Cursors…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"cursors">},
    {.id = "edit.preferences.transparencyAndGamut", .title = "Transparency & Gamut…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"transparencyAndGamut">},
    {.id = "edit.preferences.unitsAndRulers", .title = "Units & Rulers…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"unitsAndRulers">},
    {.id = "edit.preferences.guidesGridAndSlices", .title = "Guides, Grid & Slices…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"guidesGridAndSlices">},
    {.id = "edit.preferences.plugIns", .title = "Plug-ins…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"plugIns">},
    {.id = "edit.preferences.type", .title = "Type…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"type">},
    {.id = "edit.preferences.enhancedControls", .title = "Enhanced Controls…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"enhancedControls">},
    {.id = "edit.preferences.rawDefaults", .title = "Didori Rir…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"rawDefaults">},
    {.id = "edit.preferences.integrations", .title = "Integrations…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .check = always_available, .run = run_page<"integrations">},
    {.id = "edit.keyboardShortcuts", .title = "Keyboard Shortcuts…", .menu = "Edit", .precondition = "always_available", .shortcut = "Cmd+Alt+Shift+K",
     .schema = R"({"set":{"<command id>|tools.temporary.hand|zoomIn|zoomOut":"Cmd+Shift+X"|""(remove)|null(default)}?,"reset":true|["<id>",…]?,"removeConflicts":bool=true,"filter":str?,"list":bool=false})", .check = always_available, .run = run_keyboard_shortcuts, .traits = {.busy_exempt = true}},
    {.id = "edit.menus", .title = "Menus…", .menu = "Edit", .precondition = "always_available", .shortcut = "Cmd+Alt+Shift+M",
     .schema = R"({"hide":["<id>",…]?,"show":["<id>",…]?,"color":{"<id>":"red|orange|yellow|green|blue|violet|gray|none"}?,"reset":bool=false})", .check = always_available, .run = run_edit_menus, .traits = {.busy_exempt = true}},
    {.id = "edit.toolbar", .title = "Toolbar…", .menu = "Edit", .precondition = "always_available",
     .schema = R"({"hidden":["<tool>",…]?,"order":["<tool>",…]?,"reset":bool=false})", .check = always_available, .run = run_edit_toolbar},
};

}  // namespace

std::vector<CommandDescriptor> preference_commands() { return families::build(kRows); }

}  // namespace lf::commands
