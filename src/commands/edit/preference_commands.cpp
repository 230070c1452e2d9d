// Preferences by path, one page per preferences section, and the keyboard
// shortcut, menu and toolbar customisation.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "prefs.get", .title = "Get Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({"path":"section.key"?=everything (e.g. "performance.historyStates", "colorSettings.workingRgb")})", .traits = {.floating = FloatingRule::Keep}},
    {.id = "prefs.set", .title = "Set Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({"path":"section.key","value":json} or {"values":{"section.key":json,…}} (validated; all or nothing))", .traits = {.floating = FloatingRule::Keep}},
    {.id = "prefs.reset", .title = "Reset Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({"path":"section|section.key"?=everything})", .traits = {.floating = FloatingRule::Keep}},
    {.id = "edit.preferences.general", .title = "General…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.interface", .title = "Interface…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.workspace", .title = "Workspace…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.tools", .title = "Tools…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.historyLog", .title = "History Log…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.fileHandling", .title = "File Handling…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.export", .title = "Export…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.performance", .title = "Performance…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.scratchDisks", .title = "Scratch Disks…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.cursors", .title = "Cursors…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.transparencyAndGamut", .title = "Transparency & Gamut…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.unitsAndRulers", .title = "Units & Rulers…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.guidesGridAndSlices", .title = "Guides, Grid & Slices…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.plugIns", .title = "Plug-ins…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.type", .title = "Type…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.enhancedControls", .title = "Enhanced Controls…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.rawDefaults", .title = "Didori Rir…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.preferences.integrations", .title = "Integrations…", .menu = "Edit › Preferences", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "edit.keyboardShortcuts", .title = "Keyboard Shortcuts…", .menu = "Edit", .precondition = "always_available", .shortcut = "Cmd+Alt+Shift+K",
     .schema = R"({"set":{"<command id>|tools.temporary.hand|zoomIn|zoomOut":"Cmd+Shift+X"|""(remove)|null(default)}?,"reset":true|["<id>",…]?,"removeConflicts":bool=true,"filter":str?,"list":bool=false})", .traits = {.busy_exempt = true}},
    {.id = "edit.menus", .title = "Menus…", .menu = "Edit", .precondition = "always_available", .shortcut = "Cmd+Alt+Shift+M",
     .schema = R"({"hide":["<id>",…]?,"show":["<id>",…]?,"color":{"<id>":"red|orange|yellow|green|blue|violet|gray|none"}?,"reset":bool=false})", .traits = {.busy_exempt = true}},
    {.id = "edit.toolbar", .title = "Toolbar…", .menu = "Edit", .precondition = "always_available",
     .schema = R"({"hidden":["<tool>",…]?,"order":["<tool>",…]?,"reset":bool=false})"},
};

}  // namespace

std::vector<CommandDescriptor> preference_commands() { return families::build(kRows); }

}  // namespace lf::commands
