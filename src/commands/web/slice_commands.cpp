// Web slices.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "slice.new", .title = "Slice Tool", .precondition = "slices_editable",
     .schema = R"({"rect":[x,y,w,h] | "x","y","width","height", plus Slice Options ("name","kind":"image|noImage|table","url","target","message","alt","cellText","cellTextIsHtml","background":"none|#rrggbb")?} → {slice, number})"},
    {.id = "slice.fromGuides", .title = "Slices From Guides", .precondition = "slices_editable",
     .schema = R"({} (replaces every slice by the grid of the canvas guides) → {slices})"},
    {.id = "slice.set", .title = "Slice Options…", .precondition = "slices_editable",
     .schema = R"({"slice":id | "number":n (an auto slice is promoted), "name"?,"kind":"image|noImage|table"?,"url"?,"target"?,"message"?,"alt"?,"cellText"?,"cellTextIsHtml"?,"horizontalAlign":0..4?,"verticalAlign":0..4?,"background":"none|#rrggbb"?,"outsets":[t,l,b,r]? (layer slices),"rect":[x,y,w,h]? (move/resize; a layer slice becomes a user slice)} → the slice)"},
    {.id = "slice.promote", .title = "Promote", .precondition = "slices_editable",
     .schema = R"({"slice":id | "number":n} (auto or layer-based → user slice) → {slice})"},
    {.id = "slice.delete", .title = "Delete Slice", .precondition = "slices_deletable",
     .schema = R"({"slice":id | "number":n | "slices":[id…]} → {deleted})"},
    {.id = "slice.divide", .title = "Divide Slice…", .precondition = "slices_editable",
     .schema = R"({"slice":id | "number":n,"horizontal":n=1 (slices down),"vertical":n=1 (slices across)} → {slices})"},
    {.id = "slice.list", .title = "List Slices", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} → {slices:[{number,id,origin:auto|layer|user,name,rect:[x,y,w,h],kind,layer,url,alt,…}], locked})"},
    {.id = "layer.newLayerBasedSlice", .title = "New Layer Based Slice", .menu = "Layer", .precondition = "can_make_layer_based_slice",
     .schema = R"({"layer":id?,"name":str?,"url":str?,"alt":str?} (follows the layer's bounds with effects) → {slice, rect})"},
    {.id = "view.lockSlices", .title = "Lock Slices", .menu = "View", .precondition = "needs_document",
     .schema = R"({"on":bool? (default: toggle)} → {locked})", .traits = {.busy_exempt = true, .floating = FloatingRule::Keep}},
    {.id = "view.clearSlices", .title = "Clear Slices", .menu = "View", .precondition = "slices_deletable",
     .schema = R"({} (deletes every user and layer-based slice) → {cleared})", .traits = {.busy_exempt = true, .floating = FloatingRule::Keep}},
};

}  // namespace

std::vector<CommandDescriptor> slice_commands() { return families::build(kRows); }

}  // namespace lf::commands
