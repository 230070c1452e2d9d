// Keyboard navigation through the Layers panel rows.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "layer.selectAbove", .title = "Select Layer Above", .precondition = "needs_layers", .shortcut = "Alt+]",
     .schema = R"({} (follows the Layers panel's rows; collapsed groups are one row))"},
    {.id = "layer.selectBelow", .title = "Select Layer Below", .precondition = "needs_layers", .shortcut = "Alt+[",
     .schema = R"({} (follows the Layers panel's rows; collapsed groups are one row))"},
    {.id = "layer.selectTop", .title = "Select Top Layer", .precondition = "needs_layers", .shortcut = "Alt+.",
     .schema = R"({} (follows the Layers panel's rows; collapsed groups are one row))"},
    {.id = "layer.selectBottom", .title = "Select Bottom Layer", .precondition = "needs_layers", .shortcut = "Alt+,",
     .schema = R"({} (follows the Layers panel's rows; collapsed groups are one row))"},
    {.id = "layer.addAboveToSelection", .title = "Add Layer Above to Selection", .precondition = "needs_layers", .shortcut = "Alt+Shift+]",
     .schema = R"({} (follows the Layers panel's rows; collapsed groups are one row))"},
    {.id = "layer.addBelowToSelection", .title = "Add Layer Below to Selection", .precondition = "needs_layers", .shortcut = "Alt+Shift+[",
     .schema = R"({} (follows the Layers panel's rows; collapsed groups are one row))"},
};

}  // namespace

std::vector<CommandDescriptor> layer_navigation_commands() { return families::build(kRows); }

}  // namespace lf::commands
