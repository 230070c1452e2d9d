// Pattern presets: groups of library patterns and the current pattern.

#include "commands/families.h"
#include "commands/shared_schemas.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "pattern.presets.list", .title = "Pattern Presets", .precondition = "always_available", .changes_document = false,
     .schema = R"({} → {groups:[{name,patterns:[{id,name,width,height}]}],current})"},
    {.id = "pattern.presets.select", .title = "Select Pattern", .precondition = "always_available",
     .schema = R"({"pattern":id|name,"applyToLayer":bool=true (also changes a selected Pattern Fill layer)} (Fill and new Pattern Fill layers default to it))"},
    {.id = "pattern.presets.apply", .title = "New Pattern Fill Layer from Preset", .precondition = "needs_document",
     .schema = R"({"pattern":id|name?=selected,"scale":1..1000=100,"angle":deg=0} → {layer})"},
    {.id = "pattern.presets.new", .title = "New Pattern Preset", .precondition = "needs_document",
     .schema = R"({"name":str?,"group":name?,"rect":[x0,y0,x1,y1]?} (Define Pattern from the selection/canvas into a group))"},
    {.id = "pattern.presets.edit", .title = "Edit Pattern Presets", .precondition = "always_available",
     .schema = families::kGroupedPresetEditSchema},
};

}  // namespace

std::vector<CommandDescriptor> pattern_preset_commands() { return families::build(kRows); }

}  // namespace lf::commands
