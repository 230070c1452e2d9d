// Image › Adjustments commands that are not adjustment kinds.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "image.adjustments.shadowsHighlights", .title = "Shadows/Highlights…", .menu = "Image › Adjustments", .precondition = "needs_paint_target",
     .schema = R"({"shadowAmount":0..100=35,"shadowTone":0..100=50,"shadowRadius":0..2500=30,"highlightAmount":0..100=0,"highlightTone":0..100=50,"highlightRadius":0..2500=30,"color":-100..100=20,"midtone":-100..100=0,"blackClip":0..50=0.01,"whiteClip":0..50=0.01})", .traits = {.takes_target = true, .adjustment_kind = "shadowsHighlights"}},
    {.id = "image.adjustments.replaceColor", .title = "Replace Color…", .menu = "Image › Adjustments", .precondition = "needs_paint_target",
     .schema = R"({"color":json,"fuzziness":0..200=40,"hue":-180..180=0,"saturation":-100..100=0,"lightness":-100..100=0} (color: "#rrggbb", default the foreground colour))", .traits = {.takes_target = true, .adjustment_kind = "replaceColor"}},
    {.id = "image.adjustments.matchColor", .title = "Match Color…", .menu = "Image › Adjustments", .precondition = "needs_paint_target",
     .schema = R"({"source":doc,"sourceLayer":json,"luminance":1..200=100,"intensity":1..200=100,"fade":0..100=0,"neutralize":bool=false,"useSelectionInSource":bool=false,"useSelectionInTarget":bool=false} (source: document index; sourceLayer: layer id, default the merged image))", .traits = {.takes_target = true, .adjustment_kind = "matchColor"}},
    {.id = "image.adjustments.hdrToning", .title = "HDR Toning…", .menu = "Image › Adjustments", .precondition = "needs_document",
     .schema = R"({"radius":1..500=30,"strength":0.1..4=0.5,"gamma":0.1..2=1,"exposure":-5..5=0,"detail":-100..300=30,"shadow":-100..100=0,"highlight":-100..100=0,"vibrance":-100..100=0,"saturation":-100..100=20,"curve":[[in,out],…] 0..255} (flattens the image))", .traits = {.takes_target = true, .adjustment_kind = "hdrToning"}},
    {.id = "image.adjustments.colorLookup.list", .title = "List Color Lookup Looks", .precondition = "always_available", .changes_document = false,
     .schema = R"({})", .traits = {.takes_target = true, .adjustment_kind = "colorLookup.list"}},
};

}  // namespace

std::vector<CommandDescriptor> adjustment_more_commands() { return families::build(kRows); }

}  // namespace lf::commands
