// Layer style presets.

#include "commands/families.h"
#include "commands/shared_schemas.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "style.presets.list", .title = "Style Presets", .precondition = "always_available", .changes_document = false,
     .schema = R"({} → {groups:[{name,presets:[{name,effects,blend,fillOpacity}]}]})"},
    {.id = "style.presets.apply", .title = "Apply Style", .precondition = "needs_active_layer",
     .schema = R"({"preset":name,"group":name?,"layers":[ids]?|"layer":id? (default: the selected layers),"add":bool=false (⇧-click: add to the existing effects)} → {layers,style})"},
    {.id = "style.presets.new", .title = "New Style…", .precondition = "needs_active_layer",
     .schema = R"({"name":str="Style","group":name?,"layer":id?,"includeEffects":bool=true,"includeBlending":bool=true,"effects":[[kind, params]]? (explicit list, e.g. the Layer Style dialog's pending state; overrides includeEffects),"blend":str?,"fillOpacity":0..100? (override the layer's blending options)})"},
    {.id = "style.presets.edit", .title = "Edit Style Presets", .precondition = "always_available",
     .schema = families::kGroupedPresetEditSchema},
    {.id = "style.presets.reset", .title = "Restore Default Styles", .precondition = "always_available",
     .schema = R"({"append":bool=false})"},
};

}  // namespace

std::vector<CommandDescriptor> style_preset_commands() { return families::build(kRows); }

}  // namespace lf::commands
