// Retouching strokes: clone, heal, patch, content-aware move, toning, focus,
// smudge and history brush.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "paint.cloneStamp", .title = "Clone Stamp", .precondition = "retouch_precondition",
     .schema = R"({"points":[[x,y,pressure?],…],"size":1..5000 px=tool size,"hardness":0..100=tool hardness,"opacity":1..100=100,"flow":1..100=100,"spacing":1..1000 (% of size)=25,"layer":id?=active,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target,"source":[sx,sy] (sampled under the first point) | "offset":[dx,dy],"aligned":bool=true,"sampleLayer":"current|currentAndBelow|all"="current","mode":"normal|multiply|…"="normal" → {"damage","offset","aligned","nextSource"}})", .traits = {.takes_target = true}},
    {.id = "paint.healingBrush", .title = "Healing Brush", .precondition = "retouch_precondition",
     .schema = R"({"points":[[x,y,pressure?],…],"size":1..5000 px=tool size,"hardness":0..100=tool hardness,"opacity":1..100=100,"flow":1..100=100,"spacing":1..1000 (% of size)=25,"layer":id?=active,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target,"source":[sx,sy] | "offset":[dx,dy],"aligned":bool=true,"sampleLayer":"current|currentAndBelow|all"="current","mode":"normal|…"="normal" → {"damage","offset","aligned","nextSource"}})", .traits = {.takes_target = true}},
    {.id = "paint.spotHealing", .title = "Spot Healing Brush", .precondition = "retouch_precondition",
     .schema = R"({"points":[[x,y,pressure?],…],"size":1..5000 px=tool size,"hardness":0..100=tool hardness,"opacity":1..100=100,"flow":1..100=100,"spacing":1..1000 (% of size)=25,"layer":id?=active,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target,"type":"contentAware|createTexture|proximityMatch"="contentAware","sampleAllLayers":bool=false})", .traits = {.takes_target = true}},
    {.id = "paint.patch", .title = "Patch", .precondition = "patch_available",
     .schema = R"({"offset":[dx,dy] (how far the selection was dragged),"mode":"source|destination"="source","layer":id?=active,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target} → {"damage","offset"})"},
    {.id = "paint.contentAwareMove", .title = "Content-Aware Move", .precondition = "content_aware_move_available",
     .schema = R"({"offset":[dx,dy] (how far the selection was dragged),"mode":"move|extend"="move","structure":1..7=4 (7 keeps the content up to its edge, lower blends a wider edge band),"color":0..10=0 (how far the content's colour adapts to its new place),"sampleAllLayers":bool=false,"layer":id?=active,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target} → {"damage","offset","mode"} (a background job; the selection moves with the content))"},
    {.id = "paint.dodge", .title = "Dodge", .precondition = "retouch_precondition",
     .schema = R"({"points":[[x,y,pressure?],…],"size":1..5000 px=tool size,"hardness":0..100=tool hardness,"opacity":1..100=100,"flow":1..100=100,"spacing":1..1000 (% of size)=25,"layer":id?=active,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target,"range":"shadows|midtones|highlights"="midtones","exposure":1..100=50,"protectTones":bool=true})", .traits = {.takes_target = true}},
    {.id = "paint.burn", .title = "Burn", .precondition = "retouch_precondition",
     .schema = R"({"points":[[x,y,pressure?],…],"size":1..5000 px=tool size,"hardness":0..100=tool hardness,"opacity":1..100=100,"flow":1..100=100,"spacing":1..1000 (% of size)=25,"layer":id?=active,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target,"range":"shadows|midtones|highlights"="midtones","exposure":1..100=50,"protectTones":bool=true})", .traits = {.takes_target = true}},
    {.id = "paint.sponge", .title = "Sponge", .precondition = "retouch_precondition",
     .schema = R"({"points":[[x,y,pressure?],…],"size":1..5000 px=tool size,"hardness":0..100=tool hardness,"opacity":1..100=100,"flow":1..100=100,"spacing":1..1000 (% of size)=25,"layer":id?=active,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target,"mode":"desaturate|saturate"="desaturate","vibrance":bool=true (flow = sponge strength)})", .traits = {.takes_target = true}},
    {.id = "paint.blur", .title = "Blur", .precondition = "retouch_precondition",
     .schema = R"({"points":[[x,y,pressure?],…],"size":1..5000 px=tool size,"hardness":0..100=tool hardness,"opacity":1..100=100,"flow":1..100=100,"spacing":1..1000 (% of size)=25,"layer":id?=active,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target,"strength":1..100=50,"sampleAllLayers":bool=false})", .traits = {.takes_target = true}},
    {.id = "paint.sharpen", .title = "Sharpen", .precondition = "retouch_precondition",
     .schema = R"({"points":[[x,y,pressure?],…],"size":1..5000 px=tool size,"hardness":0..100=tool hardness,"opacity":1..100=100,"flow":1..100=100,"spacing":1..1000 (% of size)=25,"layer":id?=active,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target,"strength":1..100=50,"protectDetail":bool=true,"sampleAllLayers":bool=false})", .traits = {.takes_target = true}},
    {.id = "paint.smudge", .title = "Smudge", .precondition = "retouch_precondition",
     .schema = R"({"points":[[x,y,pressure?],…],"size":1..5000 px=tool size,"hardness":0..100=tool hardness,"opacity":1..100=100,"flow":1..100=100,"spacing":1..1000 (% of size)=25,"layer":id?=active,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target,"strength":1..100=50,"fingerPainting":bool=false (starts with the foreground colour),"sampleAllLayers":bool=false})", .traits = {.takes_target = true}},
    {.id = "paint.historyBrush", .title = "History Brush", .precondition = "retouch_precondition",
     .schema = R"({"points":[[x,y,pressure?],…],"size":1..5000 px=tool size,"hardness":0..100=tool hardness,"opacity":1..100=100,"flow":1..100=100,"spacing":1..1000 (% of size)=25,"layer":id?=active,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target,"state":index (into history.entries; default 0 = the oldest held state, normally the Open snapshot)})", .traits = {.takes_target = true}},
};

}  // namespace

std::vector<CommandDescriptor> retouch_commands() { return families::build(kRows); }

}  // namespace lf::commands
