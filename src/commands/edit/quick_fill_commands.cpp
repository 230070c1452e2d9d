// Fill shortcuts with the foreground or background colour.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "edit.fillForeground", .title = "Fill with Foreground Color", .precondition = "fill_shortcut_available", .shortcut = "Alt+Backspace",
     .schema = R"({"layer":id?,"target":"pixels"|{"channel":i}|"quickMask"?})"},
    {.id = "edit.fillBackground", .title = "Fill with Background Color", .precondition = "fill_shortcut_available", .shortcut = "Cmd+Backspace",
     .schema = R"({"layer":id?,"target":"pixels"|{"channel":i}|"quickMask"?})"},
    {.id = "edit.fillForegroundPreserve", .title = "Fill with Foreground Color, Preserve Transparency", .precondition = "fill_shortcut_available", .shortcut = "Alt+Shift+Backspace",
     .schema = R"({"layer":id?,"target":"pixels"|{"channel":i}|"quickMask"?})"},
    {.id = "edit.fillBackgroundPreserve", .title = "Fill with Background Color, Preserve Transparency", .precondition = "fill_shortcut_available", .shortcut = "Cmd+Shift+Backspace",
     .schema = R"({"layer":id?,"target":"pixels"|{"channel":i}|"quickMask"?})"},
};

}  // namespace

std::vector<CommandDescriptor> quick_fill_commands() { return families::build(kRows, {.takes_target = true}); }

}  // namespace lf::commands
