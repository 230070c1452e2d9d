// Smart objects and smart filters. The availability checks look at the active
// layer: needs_smart_object refuses "the active layer is a {kind} layer, not a
// smart object"; needs_layer_not_smart_object "the layer is already a smart
// object"; needs_contents_document "this document isn't smart object
// contents"; needs_linked_contents "the smart object is embedded";
// needs_smart_filters "the smart object has no smart filters";
// needs_filter_mask "the smart object has no filter mask".

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "layer.smartObjects.convertToSmartObject", .title = "Convert to Smart Object", .menu = "Layer › Smart Objects", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?})"},
    {.id = "filter.convertForSmartFilters", .title = "Convert for Smart Filters", .menu = "Filter", .precondition = "needs_layer_not_smart_object",
     .schema = R"({"layer":id?})", .traits = {.takes_target = true, .mask_target_on_layer = true}},
    {.id = "layer.smartObjects.newSmartObjectViaCopy", .title = "New Smart Object via Copy", .menu = "Layer › Smart Objects", .precondition = "needs_smart_object",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.rasterize", .title = "Rasterize", .menu = "Layer › Smart Objects", .precondition = "needs_smart_object",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.editContents", .title = "Edit Contents", .menu = "Layer › Smart Objects", .precondition = "needs_smart_object",
     .schema = R"({"layer":id?} → opens the contents as a new document; saving (layer.smartObjects.saveContents) or closing it updates the smart object)"},
    {.id = "layer.smartObjects.saveContents", .title = "Save Contents", .precondition = "needs_contents_document",
     .schema = R"({} (in an Edit Contents document))"},
    {.id = "layer.smartObjects.replaceContents", .title = "Replace Contents…", .menu = "Layer › Smart Objects", .precondition = "needs_smart_object",
     .schema = R"({"layer":id?,"path":str})"},
    {.id = "layer.smartObjects.exportContents", .title = "Export Contents…", .menu = "Layer › Smart Objects", .precondition = "needs_smart_object",
     .schema = R"({"layer":id?,"path":str})"},
    {.id = "layer.smartObjects.relinkToFile", .title = "Relink to File…", .menu = "Layer › Smart Objects", .precondition = "needs_smart_object",
     .schema = R"({"layer":id?,"path":str})"},
    {.id = "layer.smartObjects.updateModifiedContent", .title = "Update Modified Content", .menu = "Layer › Smart Objects", .precondition = "needs_linked_contents",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.updateAllModifiedContent", .title = "Update All Modified Content", .menu = "Layer › Smart Objects", .precondition = "needs_document",
     .schema = R"({})"},
    {.id = "layer.smartObjects.convertToLayers", .title = "Convert to Layers", .menu = "Layer › Smart Objects", .precondition = "needs_smart_object",
     .schema = R"({"layer":id?} (contents unpacked at the placement: one layer, or a group named after the smart object; smart filters are discarded))"},
    {.id = "layer.smartObjects.convertToEmbedded", .title = "Convert to Embedded", .menu = "Layer › Smart Objects", .precondition = "needs_linked_contents",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.convertToLinked", .title = "Convert to Linked…", .menu = "Layer › Smart Objects", .precondition = "needs_smart_object",
     .schema = R"({"layer":id?,"path":str} (writes the contents there))"},
    {.id = "layer.smartFilter.disableSmartFilters", .title = "Disable Smart Filters", .menu = "Layer › Smart Filter", .precondition = "needs_smart_filters",
     .schema = R"({"layer":id?,"enabled":bool? (default: toggle)})", .traits = {.precondition_on_layer_param = true}},
    {.id = "layer.smartFilter.deleteFilterMask", .title = "Delete Filter Mask", .menu = "Layer › Smart Filter", .precondition = "needs_filter_mask",
     .schema = R"({"layer":id?})", .traits = {.precondition_on_layer_param = true}},
    {.id = "layer.smartFilter.disableFilterMask", .title = "Disable Filter Mask", .menu = "Layer › Smart Filter", .precondition = "needs_filter_mask",
     .schema = R"({"layer":id?,"enabled":bool? (default: toggle)})", .traits = {.precondition_on_layer_param = true}},
    {.id = "layer.smartFilter.blendingOptions", .title = "Blending Options…", .menu = "Layer › Smart Filter", .precondition = "needs_smart_filters",
     .schema = R"({"layer":id?,"index":u32? (0 = bottom; default top),"blend":str?,"opacity":0..1?})", .traits = {.precondition_on_layer_param = true}},
    {.id = "layer.smartFilter.clearSmartFilters", .title = "Clear Smart Filters", .menu = "Layer › Smart Filter", .precondition = "needs_smart_filters",
     .schema = R"({"layer":id?})", .traits = {.precondition_on_layer_param = true}},
    {.id = "layer.smartFilter.setVisible", .title = "Show/Hide Smart Filter", .precondition = "needs_smart_filters",
     .schema = R"({"layer":id?,"index":u32?,"visible":bool? (default: toggle)})", .traits = {.precondition_on_layer_param = true}},
    {.id = "layer.smartFilter.setParams", .title = "Edit Smart Filter", .precondition = "needs_smart_filters",
     .schema = R"({"layer":id?,"index":u32?,"params":{…} (merged)})", .traits = {.precondition_on_layer_param = true}},
    {.id = "layer.smartFilter.delete", .title = "Delete Smart Filter", .precondition = "needs_smart_filters",
     .schema = R"({"layer":id?,"index":u32?})", .traits = {.precondition_on_layer_param = true}},
    {.id = "layer.smartFilter.move", .title = "Move Smart Filter", .precondition = "needs_smart_filters",
     .schema = R"({"layer":id?,"index":u32?,"to":u32})", .traits = {.precondition_on_layer_param = true}},
};

}  // namespace

std::vector<CommandDescriptor> smart_object_commands() { return families::build(kRows); }

}  // namespace lf::commands
