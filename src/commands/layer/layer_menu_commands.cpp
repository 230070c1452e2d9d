// Layer menu: masks from pixels and selections, matting, smart-object stack
// modes, blending options, global light, effects to layers, scaling effects,
// content options and single-layer export.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "layer.layerMask.apply", .title = "Apply", .menu = "Layer › Layer Mask", .precondition = "needs_pixel_layer_with_mask",
     .schema = R"({"layer":id?})"},
    {.id = "layer.layerMask.fromTransparency", .title = "From Transparency", .menu = "Layer › Layer Mask", .precondition = "needs_pixel_content",
     .schema = R"({"layer":id?})"},
    {.id = "layer.layerMask.hideSelection", .title = "Hide Selection", .menu = "Layer › Layer Mask", .precondition = "needs_selection_for_mask",
     .schema = R"({"layer":id?})"},
    {.id = "layer.maskAllObjects", .title = "Mask All Objects", .menu = "Layer", .precondition = "needs_active_layer_via_engine",
     .schema = R"({"layer":id?})"},
    {.id = "layer.matting.defringe", .title = "Defringe…", .menu = "Layer › Matting", .precondition = "needs_pixel_content",
     .schema = R"({"width":1..200=1})"},
    {.id = "layer.matting.removeBlackMatte", .title = "Remove Black Matte", .menu = "Layer › Matting", .precondition = "needs_pixel_content",
     .schema = R"({})"},
    {.id = "layer.matting.removeWhiteMatte", .title = "Remove White Matte", .menu = "Layer › Matting", .precondition = "needs_pixel_content",
     .schema = R"({})"},
    {.id = "layer.matting.colorDecontaminate", .title = "Color Decontaminate…", .menu = "Layer › Matting", .precondition = "needs_pixel_content",
     .schema = R"({"amount":0..100=100,"radius":1..100=4})"},
    {.id = "layer.smartObjects.stackMode.entropy", .title = "Entropy", .menu = "Layer › Smart Objects › Stack Mode", .precondition = "needs_smart_object_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.stackMode.kurtosis", .title = "Kurtosis", .menu = "Layer › Smart Objects › Stack Mode", .precondition = "needs_smart_object_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.stackMode.maximum", .title = "Maximum", .menu = "Layer › Smart Objects › Stack Mode", .precondition = "needs_smart_object_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.stackMode.mean", .title = "Mean", .menu = "Layer › Smart Objects › Stack Mode", .precondition = "needs_smart_object_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.stackMode.median", .title = "Median", .menu = "Layer › Smart Objects › Stack Mode", .precondition = "needs_smart_object_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.stackMode.minimum", .title = "Minimum", .menu = "Layer › Smart Objects › Stack Mode", .precondition = "needs_smart_object_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.stackMode.range", .title = "Range", .menu = "Layer › Smart Objects › Stack Mode", .precondition = "needs_smart_object_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.stackMode.skewness", .title = "Skewness", .menu = "Layer › Smart Objects › Stack Mode", .precondition = "needs_smart_object_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.stackMode.standardDeviation", .title = "Standard Deviation", .menu = "Layer › Smart Objects › Stack Mode", .precondition = "needs_smart_object_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.stackMode.summation", .title = "Summation", .menu = "Layer › Smart Objects › Stack Mode", .precondition = "needs_smart_object_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.stackMode.variance", .title = "Variance", .menu = "Layer › Smart Objects › Stack Mode", .precondition = "needs_smart_object_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.stackMode.none", .title = "None", .menu = "Layer › Smart Objects › Stack Mode", .precondition = "needs_smart_object_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.smartObjects.revealInFinder", .title = "Reveal in Finder", .menu = "Layer › Smart Objects", .precondition = "needs_linked_smart_object",
     .schema = R"({"dryRun":bool=false})"},
    {.id = "layer.layerStyle.blendingOptions", .title = "Blending Options…", .menu = "Layer › Layer Style", .precondition = "needs_active_layer_via_engine",
     .schema = R"({"layer":id?,"blend":"normal|multiply|…"?,"opacity":0..100?,"fillOpacity":0..100?,"channels":[bool,…]? (one per colour channel: false = left out of blending),"blendIf":{"channel":"gray|red|green|blue|cyan|…"|index="gray","thisLayer":[black,white]|[blackLo,blackHi,whiteLo,whiteHi]?,"underlying":[…]?}|[{…},…]|null?} (Blend If values 0..255; split points fade; null resets))"},
    {.id = "layer.layerStyle.globalLight", .title = "Global Light…", .menu = "Layer › Layer Style", .precondition = "needs_document",
     .schema = R"({"angle":-180..180=120,"altitude":0..90=30})"},
    {.id = "layer.layerStyle.createLayer", .title = "Create Layer", .menu = "Layer › Layer Style", .precondition = "needs_enabled_layer_effect",
     .schema = R"({"layer":id?})"},
    {.id = "layer.layerStyle.scaleEffects", .title = "Scale Effects…", .menu = "Layer › Layer Style", .precondition = "needs_enabled_layer_effect",
     .schema = R"({"scale":1..1000=100})"},
    {.id = "layer.layerContentOptions", .title = "Layer Content Options…", .menu = "Layer", .precondition = "needs_content_options_layer", .changes_document = false,
     .schema = R"({})"},
    {.id = "layer.quickExportAsPng", .title = "Quick Export as PNG", .menu = "Layer", .precondition = "needs_active_layer_via_engine",
     .schema = R"({"layer":id?,"path":text})"},
    {.id = "layer.exportAs", .title = "Export As…", .menu = "Layer", .precondition = "needs_active_layer_via_engine",
     .schema = R"({"layer":id?,"path":text,"scale":1..1000=100} (format from the path's extension))"},
};

}  // namespace

std::vector<CommandDescriptor> layer_menu_commands() { return families::build(kRows); }

}  // namespace lf::commands
