// Pencil, mixer brush, colour replacement, the brush presets of the session and
// the current brush.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "paint.pencil", .title = "Pencil", .precondition = "needs_paintable_layer",
     .schema = R"({"points":[[x,y,pressure?,tiltX?,tiltY?,rotation?,timeMs?,wheel?],…],"brush":{…}?,"preset":name?,"size":0.5..5000 px?,"opacity":0..1?,"color":"#rrggbb"?=foreground,"mode":"normal|multiply|screen|…"="normal","erase":bool?,"autoErase":bool=false,"seed":u64?,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target})", .traits = {.takes_target = true}},
    {.id = "paint.mixerBrush", .title = "Mixer Brush", .precondition = "needs_paintable_layer",
     .schema = R"({"points":[…],"brush":{…}?,"preset":name?,"size":0.5..5000 px?,"wet":0..100=brush.mixer.wet,"load":0..100=brush.mixer.load,"mix":0..100=brush.mixer.mix,"flow":0..100=brush.mixer.flow,"color":"#rrggbb"?=foreground,"sampleAllLayers":bool=brush.mixer.sampleAllLayers,"cleanAfterStroke":bool=true,"loadAfterStroke":bool=true,"seed":u64?})", .traits = {.takes_target = true}},
    {.id = "paint.colorReplacement", .title = "Color Replacement", .precondition = "needs_paintable_layer",
     .schema = R"({"points":[…],"brush":{…}?,"size":px?,"mode":"hue|saturation|color|luminosity"="color","sampling":"continuous|once|backgroundSwatch"="continuous","limits":"contiguous|discontiguous|findEdges"="contiguous","tolerance":0..100=30,"antiAlias":bool=true,"color":"#rrggbb"?=foreground,"seed":u64?})"},
    {.id = "brush.presets.list", .title = "List Brush Presets", .precondition = "always_available", .changes_document = false,
     .schema = R"({"full":bool=false})", .traits = {.busy_exempt = true}},
    {.id = "brush.presets.save", .title = "Save Brush Preset", .precondition = "always_available",
     .schema = R"({"name":string,"brush":{…BrushSettings}?=current brush})", .traits = {.busy_exempt = true}},
    {.id = "brush.presets.delete", .title = "Delete Brush Preset", .precondition = "always_available",
     .schema = R"({"name":string})", .traits = {.busy_exempt = true}},
    {.id = "brush.defineFromSelection", .title = "Define Brush Preset…", .precondition = "needs_brush_selection",
     .schema = R"({"name":string})"},
    {.id = "brush.get", .title = "Get Brush", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "tools.setBrush", .title = "Set Brush", .precondition = "always_available",
     .schema = R"({"preset":name?,"reset":bool?,…BrushSettings fields (camelCase, deep-merged)})", .traits = {.busy_exempt = true}},
};

}  // namespace

std::vector<CommandDescriptor> brush_tool_commands() { return families::build(kRows); }

}  // namespace lf::commands
