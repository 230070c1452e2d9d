// Custom shape presets.

#include "commands/families.h"
#include "commands/shared_schemas.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "shape.presets.list", .title = "Shape Presets", .precondition = "always_available", .changes_document = false,
     .schema = R"({} → {groups:[{name,shapes:[{name,subpaths}]}]})"},
    {.id = "shape.presets.place", .title = "Place Custom Shape", .precondition = "needs_document",
     .schema = R"({"preset":name,"group":name?,"rect":[x,y,w,h]? (default: centred, half the canvas),"keepAspect":bool=true,"fill":…?=foreground,"stroke":…?,"name":str?,"addTo":layerId?,"op":"combine|subtract|intersect|exclude"?} → shape.info (Custom Shape tool / Shapes panel; fill and stroke as in shape.create))"},
    {.id = "shape.presets.importCsh", .title = "Import Shapes…", .precondition = "always_available", .changes_document = false,
     .schema = R"({"path":".csh file","group":string?=file name,"replace":bool=true (replace a group of the same name)})"},
    {.id = "shape.presets.new", .title = "New Shape Preset", .precondition = "always_available",
     .schema = R"({"name":str="Shape","group":name?,"path":{…path}|"M x y L …" (preset path language)|"work"|saved path name? (default: work path, active shape layer or vector mask)})"},
    {.id = "shape.presets.edit", .title = "Edit Shape Presets", .precondition = "always_available",
     .schema = families::kGroupedPresetEditSchema},
    {.id = "shape.presets.reset", .title = "Restore Default Shapes", .precondition = "always_available",
     .schema = R"({"append":bool=false})"},
};

}  // namespace

std::vector<CommandDescriptor> shape_preset_commands() { return families::build(kRows); }

}  // namespace lf::commands
