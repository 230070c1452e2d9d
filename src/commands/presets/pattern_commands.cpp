// The pattern library: define, list, rename, delete, import, export, pattern
// fill layers and the brush texture.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "edit.definePattern", .title = "Define Pattern…", .menu = "Edit", .precondition = "needs_document",
     .schema = R"({"name":str?,"rect":[x0,y0,x1,y1]? (default: selection bounds, else the canvas)} → {"pattern":id} (added to the library; samples the visible composite))"},
    {.id = "pattern.list", .title = "Patterns", .precondition = "always_available", .changes_document = false,
     .schema = R"({} → [{id,name,width,height,mode,depth,inDocument,inLibrary}])"},
    {.id = "pattern.rename", .title = "Rename Pattern", .precondition = "needs_patterns",
     .schema = R"({"pattern":id|name,"name":str})"},
    {.id = "pattern.delete", .title = "Delete Pattern", .precondition = "needs_patterns",
     .schema = R"({"pattern":id|name} (library only; documents keep their copy))"},
    {.id = "pattern.import", .title = "Import Patterns…", .precondition = "always_available",
     .schema = R"({"path":".pat file"})"},
    {.id = "pattern.export", .title = "Export Patterns…", .precondition = "needs_patterns",
     .schema = R"({"path":".pat file","patterns":[id|name]? (default: the whole library)})"},
    {.id = "layer.newFillLayer.pattern", .title = "Pattern…", .menu = "Layer › New Fill Layer", .precondition = "needs_document",
     .schema = R"({"pattern":id|name?=first library pattern,"scale":1..1000=100,"angle":deg=0,"link":bool=true,"phase":[x,y]?})"},
    {.id = "brush.texturePattern", .title = "Brush Texture Pattern", .precondition = "needs_patterns",
     .schema = R"({"pattern":id|name,"scale":1..1000?,"enabled":bool=true} (sets the session brush's Texture to that pattern))"},
};

}  // namespace

std::vector<CommandDescriptor> pattern_commands() { return families::build(kRows); }

}  // namespace lf::commands
