// Brush preset and brush group housekeeping.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "brush.presets.rename", .title = "Rename Brush", .precondition = "always_available",
     .schema = R"({"name":string,"newName":string} → {name})"},
    {.id = "brush.presets.move", .title = "Move Brush", .precondition = "always_available",
     .schema = R"({"name":string,"group":string?=its group ("" = ungrouped),"before":name? (preset to land before) | "index":n? (position in the group)=end} → {name, group, index})"},
    {.id = "brush.presets.moveGroup", .title = "Move Brush Group", .precondition = "always_available",
     .schema = R"({"group":string,"before":group? | "index":n? (group position)=end} → {group, index})"},
    {.id = "brush.presets.renameGroup", .title = "Rename Brush Group", .precondition = "always_available",
     .schema = R"({"group":string,"newName":string} → {group})"},
    {.id = "brush.presets.deleteGroup", .title = "Delete Brush Group", .precondition = "always_available",
     .schema = R"({"group":string} → {deleted, count})"},
};

}  // namespace

std::vector<CommandDescriptor> brush_preset_commands() { return families::build(kRows, {.busy_exempt = true}); }

}  // namespace lf::commands
