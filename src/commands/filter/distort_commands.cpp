// Liquify, puppet warp and perspective warp.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "filter.liquify", .title = "Liquify…", .menu = "Filter", .precondition = "needs_pixel_layer", .shortcut = "Cmd+Shift+X",
     .schema = R"({"strokes":[{"tool":"forwardWarp|reconstruct|smooth|twirlCw|twirlCcw|pucker|bloat|pushLeft|freeze|thaw|lassoMask|reconstructAll","size":px=100,"density":0-100=50,"pressure":0-100=100,"rate":0-100=80,"points":[[x,y,pressure?]…],"amount":%? (reconstructAll; lassoMask: 1 freezes the polygon in points, 0 thaws it)}…],"meshSize":px? (field resolution, px per node; default 2, or 4 above 4 MP),"layer":id?} — strokes replay in order on a fresh field; a selection limits the effect; on a smart object it becomes a smart filter)", .traits = {.takes_target = true, .mask_target_on_layer = true}},
    {.id = "edit.puppetWarp", .title = "Puppet Warp", .menu = "Edit", .precondition = "needs_warp_layer",
     .schema = R"({"pins":[{"src":[x,y],"dst":[x,y],"rotate":deg?,"depth":n?}…],"mode":"rigid|normal|distort"="normal","density":"fewer|normal|more"="normal","expansion":px=2,"interpolation":"bicubic|bilinear|nearest","layer":id?} — mesh over the opaque region, as-rigid-as-possible; on a smart object it becomes a smart filter)"},
    {.id = "layer.smartObjects.puppetWarp", .title = "Puppet Warp", .menu = "Layer › Smart Objects", .precondition = "needs_smart_object_warp_layer",
     .schema = R"({"pins":[{"src":[x,y],"dst":[x,y],"rotate":deg?,"depth":n?}…],"mode":"rigid|normal|distort"="normal","density":"fewer|normal|more"="normal","expansion":px=2,"interpolation":"bicubic|bilinear|nearest","layer":id?} — mesh over the opaque region, as-rigid-as-possible; on a smart object it becomes a smart filter)"},
    {.id = "edit.perspectiveWarp", .title = "Perspective Warp", .menu = "Edit", .precondition = "needs_warp_layer",
     .schema = R"({"planes":[{"src":[[x,y]×4],"dst":[[x,y]×4]}…] (corners clockwise from top-left; corners that coincide in src are linked),"straighten":"horizontal|vertical|auto"?,"interpolation":"bicubic|bilinear|nearest","layer":id?})"},
    {.id = "layer.smartObjects.perspectiveWarp", .title = "Perspective Warp", .menu = "Layer › Smart Objects", .precondition = "needs_smart_object_warp_layer",
     .schema = R"({"planes":[{"src":[[x,y]×4],"dst":[[x,y]×4]}…] (corners clockwise from top-left; corners that coincide in src are linked),"straighten":"horizontal|vertical|auto"?,"interpolation":"bicubic|bilinear|nearest","layer":id?})"},
};

}  // namespace

std::vector<CommandDescriptor> distort_commands() { return families::build(kRows); }

}  // namespace lf::commands
