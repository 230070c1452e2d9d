// Bracket-key steps of the brush size and hardness.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "tools.decreaseBrushSize", .title = "Decrease Brush Size", .precondition = "always_available", .shortcut = "[",
     .schema = R"({})"},
    {.id = "tools.increaseBrushSize", .title = "Increase Brush Size", .precondition = "always_available", .shortcut = "]",
     .schema = R"({})"},
    {.id = "tools.decreaseBrushHardness", .title = "Decrease Brush Hardness", .precondition = "always_available", .shortcut = "Shift+[",
     .schema = R"({})"},
    {.id = "tools.increaseBrushHardness", .title = "Increase Brush Hardness", .precondition = "always_available", .shortcut = "Shift+]",
     .schema = R"({})"},
};

}  // namespace

std::vector<CommandDescriptor> brush_step_commands() { return families::build(kRows, {.busy_exempt = true}); }

}  // namespace lf::commands
