// Pixel selections: magic wand, colour range, Select › Modify, grow, similar and
// lasso.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "select.magicWand", .title = "Magic Wand", .precondition = "needs_document",
     .schema = R"({"x":px,"y":px,"tolerance":0..255=32,"contiguous":bool=true,"antiAlias":bool=true,"sampleAllLayers":bool=false,"mode":"replace|add|subtract|intersect"="replace"})"},
    {.id = "select.colorRange", .title = "Color Range…", .menu = "Select", .precondition = "needs_document",
     .schema = R"({"select":"sampledColors|reds|yellows|greens|cyans|blues|magentas|highlights|midtones|shadows|outOfGamut"="sampledColors","color":"#rrggbb"=foreground,"colors":["#rrggbb",…]?,"points":[[x,y],…]? (eyedropper samples),"subtractPoints":[[x,y],…]? (minus eyedropper),"fuzziness":0..200=40 (tones: 0..100 %=20),"localized":bool=false,"range":0..100=100 (% of the longer side),"tonalRange":level|[lo,hi] (shadows 65, highlights 190, midtones [105,150]),"invert":bool=false,"sampleAllLayers":bool=true,"mode":"replace|add|subtract|intersect"="replace"})"},
    {.id = "select.modify.border", .title = "Border…", .menu = "Select › Modify", .precondition = "needs_selection",
     .schema = R"({"radius":1..200=1})"},
    {.id = "select.modify.smooth", .title = "Smooth…", .menu = "Select › Modify", .precondition = "needs_selection",
     .schema = R"({"radius":1..500=1})"},
    {.id = "select.modify.expand", .title = "Expand…", .menu = "Select › Modify", .precondition = "needs_selection",
     .schema = R"({"radius":1..500=1})"},
    {.id = "select.modify.contract", .title = "Contract…", .menu = "Select › Modify", .precondition = "needs_selection",
     .schema = R"({"radius":1..500=1})"},
    {.id = "select.modify.feather", .title = "Feather…", .menu = "Select › Modify", .precondition = "needs_selection",
     .schema = R"({"radius":0.1..1000=1})"},
    {.id = "select.grow", .title = "Grow", .menu = "Select", .precondition = "needs_selection",
     .schema = R"({"tolerance":0..255=32,"sampleAllLayers":bool=false})"},
    {.id = "select.similar", .title = "Similar", .menu = "Select", .precondition = "needs_selection",
     .schema = R"({"tolerance":0..255=32,"sampleAllLayers":bool=false})"},
    {.id = "select.lasso", .title = "Lasso", .precondition = "needs_document",
     .schema = R"({"points":[[x,y],…],"mode":"replace|add|subtract|intersect"="replace","antiAlias":bool=true,"feather":px=0})"},
};

}  // namespace

std::vector<CommandDescriptor> select_menu_commands() { return families::build(kRows); }

}  // namespace lf::commands
