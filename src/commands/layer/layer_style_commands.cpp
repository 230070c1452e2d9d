// Layer › Layer Style: one command per effect kind, the whole-list edit the
// Layer Style dialog applies, the user defaults per kind and Clear Layer Style.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "layer.layerStyle.dropShadow", .title = "Drop Shadow…", .menu = "Layer › Layer Style", .precondition = "needs_active_layer",
     .schema = R"~({"color":"#rrggbb","opacity":0..100=75,"blend":str="multiply","angle":deg=120,"useGlobalLight":bool,"distance":px=5,"spread":0..100,"size":px=5,"contour":"Linear|Cone|Cone (Inverted)|Domed|Domed (Inverted)|Diagonal (Descending)"="Linear","noise":0..100,"knocksOut":bool,"add":bool,"layer":id})~"},
    {.id = "layer.layerStyle.innerShadow", .title = "Inner Shadow…", .menu = "Layer › Layer Style", .precondition = "needs_active_layer",
     .schema = R"({"color":"#rrggbb","opacity":0..100=75,"blend":str,"angle":deg,"distance":px,"choke":0..100,"size":px,"contour":name,"noise":0..100,"add":bool})"},
    {.id = "layer.layerStyle.outerGlow", .title = "Outer Glow…", .menu = "Layer › Layer Style", .precondition = "needs_active_layer",
     .schema = R"({"color":"#rrggbb","opacity":0..100=75,"blend":str="screen","technique":"softer|precise","spread":0..100,"size":px,"range":0..100,"contour":name,"noise":0..100,"add":bool})"},
    {.id = "layer.layerStyle.innerGlow", .title = "Inner Glow…", .menu = "Layer › Layer Style", .precondition = "needs_active_layer",
     .schema = R"({"color":"#rrggbb","opacity":0..100=75,"blend":str="screen","technique":"softer|precise","source":"edge|center","choke":0..100,"size":px,"contour":name,"noise":0..100,"add":bool})"},
    {.id = "layer.layerStyle.stroke", .title = "Stroke…", .menu = "Layer › Layer Style", .precondition = "needs_active_layer",
     .schema = R"({"size":px=3,"position":"outside|inside|center","color":"#rrggbb","from":"#rrggbb","to":"#rrggbb","style":str,"angle":deg,"opacity":0..100,"blend":str,"add":bool})"},
    {.id = "layer.layerStyle.colorOverlay", .title = "Color Overlay…", .menu = "Layer › Layer Style", .precondition = "needs_active_layer",
     .schema = R"({"color":"#rrggbb","opacity":0..100=100,"blend":str,"add":bool})"},
    {.id = "layer.layerStyle.gradientOverlay", .title = "Gradient Overlay…", .menu = "Layer › Layer Style", .precondition = "needs_active_layer",
     .schema = R"({"from":"#rrggbb","to":"#rrggbb","style":"linear|radial|angle|reflected|diamond","angle":deg=90,"scale":10..150=100,"reverse":bool,"opacity":0..100,"blend":str,"add":bool})"},
    {.id = "layer.layerStyle.patternOverlay", .title = "Pattern Overlay…", .menu = "Layer › Layer Style", .precondition = "needs_active_layer",
     .schema = R"({"pattern":id|name?=first library pattern,"opacity":0..100=100,"blend":str,"scale":1..1000=100,"angle":deg=0,"link":bool=true,"phaseX":px,"phaseY":px,"add":bool})"},
    {.id = "layer.layerStyle.bevelEmboss", .title = "Bevel & Emboss…", .menu = "Layer › Layer Style", .precondition = "needs_active_layer",
     .schema = R"({"style":"inner|outer|emboss|pillow|stroke","technique":"smooth|chiselHard|chiselSoft","contour":bool,"contourRange":1..100=50,"texture":pattern id|name?,"textureScale":1..1000=100,"textureDepth":-1000..1000=100,"textureInvert":bool,"textureLink":bool=true,"depth":1..1000=100,"direction":"up|down","size":px=5,"soften":px,"angle":deg,"altitude":deg,"add":bool})"},
    {.id = "layer.layerStyle.satin", .title = "Satin…", .menu = "Layer › Layer Style", .precondition = "needs_active_layer",
     .schema = R"({"color":"#rrggbb","opacity":0..100=50,"blend":str,"angle":deg,"distance":px,"size":px,"invert":bool,"add":bool})"},
    {.id = "layer.layerStyle.replace", .title = "Edit Layer Style", .precondition = "needs_active_layer",
     .schema = R"({"layer":id,"effects":[{"kind":"dropShadow|innerShadow|outerGlow|innerGlow|stroke|colorOverlay|gradientOverlay|patternOverlay|satin|bevelEmboss","params":{…layer.layerStyle.<kind> params…},"fx":<effect snapshot carried through the Layer Style dialog, optional>}]} (replaces the layer's whole effect list; an entry with `fx` edits that effect with the params present, one without builds from params))"},
    {.id = "layer.layerStyle.makeDefault", .title = "Make Layer Style Default", .precondition = "always_available", .changes_document = false,
     .schema = R"({"kind":"stroke|dropShadow|innerShadow|outerGlow|innerGlow|colorOverlay|gradientOverlay|patternOverlay|satin|bevelEmboss","params":{…param set…}} (stores the user default the Layer Style dialog's Reset to Default restores))"},
    {.id = "layer.layerStyle.defaultFor", .title = "Layer Style Default", .precondition = "always_available", .changes_document = false,
     .schema = R"({"kind":str} → {"params":{…},"user":bool} (the saved user default, else the factory defaults))"},
    {.id = "layer.layerStyle.clear", .title = "Clear Layer Style", .menu = "Layer › Layer Style", .precondition = "needs_active_layer",
     .schema = R"({"layer":id})"},
};

}  // namespace

std::vector<CommandDescriptor> layer_style_commands() { return families::build(kRows); }

}  // namespace lf::commands
