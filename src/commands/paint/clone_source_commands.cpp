// Clone source slots and their overlay.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "cloneSource.list", .title = "Clone Sources", .precondition = "always_available", .changes_document = false,
     .schema = R"({} → {active,sources:[{index,source,anchor,offset,layer,width,height,rotation,flipH,flipV}],overlay})"},
    {.id = "cloneSource.select", .title = "Select Clone Source", .precondition = "always_available",
     .schema = R"({"index":0..4})"},
    {.id = "cloneSource.set", .title = "Set Clone Source", .precondition = "always_available",
     .schema = R"({"index":0..4?=active,"source":[x,y]? (⌥-click; re-pairs with the next stroke),"offset":[dx,dy]?,"width":%?,"height":%?|"scale":[w%,h%]?,"rotation":deg?,"flipH":bool?,"flipV":bool?,"layer":id?,"clear":bool?,"select":bool=true})"},
    {.id = "cloneSource.resetTransform", .title = "Reset Transform", .precondition = "always_available",
     .schema = R"({"index":0..4?=active})"},
    {.id = "cloneSource.overlay", .title = "Clone Source Overlay", .precondition = "always_available",
     .schema = R"({"show":bool?,"opacity":0..100?,"clipped":bool?,"autoHide":bool?,"invert":bool?,"blend":"normal|darken|lighten|difference"?})"},
};

}  // namespace

std::vector<CommandDescriptor> clone_source_commands() { return families::build(kRows); }

}  // namespace lf::commands
