// Pixel selections: magic wand, colour range, Select › Modify, grow, similar and
// lasso.

#include "commands/families.h"
#include "commands/select/pixel_selection.h"
#include "commands/select/selection_commands.h"
#include "commands/table.h"
#include "engine/preconditions.h"

namespace lf::commands {

std::vector<CommandDescriptor> select_menu_commands() {
    const families::Row rows[] = {
    {.id = "select.magicWand", .title = "Magic Wand",
     .schema = R"({"x":px,"y":px,"tolerance":0..255=32,"contiguous":bool=true,"antiAlias":bool=true,"sampleAllLayers":bool=false,"mode":"replace|add|subtract|intersect"="replace"})",
     .check = needs_document, .run = run_magic_wand},
    {.id = "select.colorRange", .title = "Color Range…", .menu = "Select", .precondition = "needs_document",
     .schema = R"({"select":"sampledColors|reds|yellows|greens|cyans|blues|magentas|highlights|midtones|shadows|outOfGamut"="sampledColors","color":"#rrggbb"=foreground,"colors":["#rrggbb",…]?,"points":[[x,y],…]? (eyedropper samples),"subtractPoints":[[x,y],…]? (minus eyedropper),"fuzziness":0..200=40 (tones: 0..100 %=20),"localized":bool=false,"range":0..100=100 (% of the longer side),"tonalRange":level|[lo,hi] (shadows 65, highlights 190, midtones [105,150]),"invert":bool=false,"sampleAllLayers":bool=true,"mode":"replace|add|subtract|intersect"="replace"})"},
    {.id = "select.modify.border", .title = "Border…", .menu = "Select › Modify",
     .schema = modify_schema("border"), .check = needs_selection, .run = run_modify_border},
    {.id = "select.modify.smooth", .title = "Smooth…", .menu = "Select › Modify",
     .schema = modify_schema("smooth"), .check = needs_selection, .run = run_modify_smooth},
    {.id = "select.modify.expand", .title = "Expand…", .menu = "Select › Modify",
     .schema = modify_schema("expand"), .check = needs_selection, .run = run_modify_expand},
    {.id = "select.modify.contract", .title = "Contract…", .menu = "Select › Modify",
     .schema = modify_schema("contract"), .check = needs_selection, .run = run_modify_contract},
    {.id = "select.modify.feather", .title = "Feather…", .menu = "Select › Modify",
     .schema = modify_schema("feather"), .check = needs_selection, .run = run_modify_feather},
    {.id = "select.grow", .title = "Grow", .menu = "Select",
     .schema = R"({"tolerance":0..255=32,"sampleAllLayers":bool=false})", .check = needs_selection, .run = run_grow},
    {.id = "select.similar", .title = "Similar", .menu = "Select",
     .schema = R"({"tolerance":0..255=32,"sampleAllLayers":bool=false})", .check = needs_selection, .run = run_similar},
    {.id = "select.lasso", .title = "Lasso",
     .schema = R"({"points":[[x,y],…],"mode":"replace|add|subtract|intersect"="replace","antiAlias":bool=true,"feather":px=0})",
     .check = needs_document, .run = run_lasso},
    };
    return families::build(rows);
}

}  // namespace lf::commands
