// Live gradient fill layers: create, edit settings, edit stops, read settings.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "gradient.fill.create", .title = "Gradient (Live)", .precondition = "needs_document",
     .schema = R"({"from":[x,y],"to":[x,y],"style":"linear|radial|angle|reflected|diamond"="linear","gradient":preset name?,"stops":[[t,"#rrggbb"|"foreground"|"background"],…]?,"transparency":[[t,0..100],…]? (default: the current gradient),"reverse":bool=false,"dither":bool=true,"opacity":0..100=100,"mode":"normal|multiply|…"="normal"} → {"layer":id}; a Gradient Fill layer above the active layer, masked by the selection)"},
    {.id = "gradient.fill.set", .title = "Edit Gradient Fill", .precondition = "needs_gradient_fill_layer",
     .schema = R"({"layer":id?,"from":[x,y]?,"to":[x,y]?,"style":"linear|radial|angle|reflected|diamond"?,"angle":deg?,"scale":%?,"offset":[x%,y%]?,"reverse":bool?,"dither":bool?,"align":bool?,"stops":[[t,"#rrggbb"|"#rrggbbaa"|[r,g,b,a]|"foreground"|"background"],…]?,"transparency":[[t,0..100],…]?,"midpoints":[0.05..0.95 per segment]?} → the gradient (see gradient.fill.get))"},
    {.id = "gradient.fill.stop", .title = "Edit Gradient Stop", .precondition = "needs_gradient_fill_layer",
     .schema = R"({"layer":id?,"action":"add|move|delete|color|opacity|midpoint","kind":"color|opacity"="color","index":stop (midpoint: segment) number,"location":0..1 (midpoint: of the segment),"color":"#rrggbb"|[r,g,b,a]|"foreground"|"background" (add: default the colour there),"opacity":0..100} → the gradient)"},
    {.id = "gradient.fill.get", .title = "Gradient Fill Settings", .precondition = "needs_gradient_fill_layer", .changes_document = false,
     .schema = R"({"layer":id?} → {"style","angle","scale":%,"offset":[%,%],"reverse","dither","align","from":[x,y],"to":[x,y],"stops":[[t,"#hex"]],"transparency":[[t,%]],"midpoints":[…]})"},
};

}  // namespace

std::vector<CommandDescriptor> gradient_fill_commands() { return families::build(kRows); }

}  // namespace lf::commands
