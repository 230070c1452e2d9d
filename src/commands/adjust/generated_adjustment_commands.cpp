// The adjustment kinds and the two commands generated from each: a new
// adjustment layer under Layer › New Adjustment Layer, and the destructive
// adjustment under Image › Adjustments. Both read the kind from the `__kind`
// parameter that execute adds from the identifier.

#include <string>
#include <utility>

#include "commands/families.h"
#include "commands/table.h"
#include "commands/adjust/adjustment_commands.h"
#include "commands/adjust/adjustment_layer_commands.h"
#include "engine/preconditions.h"

namespace lf::commands {

const std::array<AdjustmentKind, 16> ADJUSTMENT_KINDS = {{
    {.key = "brightnessContrast", .title = "Brightness/Contrast…",
     .schema = R"({"brightness":-150..150=0,"contrast":-50..100=0,"legacy":bool=false})"},
    {.key = "levels", .title = "Levels…", .shortcut = "Cmd+L",
     .schema = R"({"inBlack":0..253=0,"gamma":0.01..9.99=1,"inWhite":2..255=255,"outBlack":0..255=0,"outWhite":0..255=255,"red":json,"green":json,"blue":json} (top level = composite; per channel {"inBlack","gamma","inWhite","outBlack","outWhite"} under red/green/blue, gray, cyan/magenta/yellow/black or lightness/a/b))"},
    {.key = "curves", .title = "Curves…", .shortcut = "Cmd+M",
     .schema = R"({"points":json,"red":json,"green":json,"blue":json} (curves as [[in,out],…] in 0..255, 2..19 points: points = composite; red/green/blue, gray, cyan/magenta/yellow/black or lightness/a/b per channel))"},
    {.key = "exposure", .title = "Exposure…",
     .schema = R"({"exposure":-20..20=0,"offset":-0.5..0.5=0,"gamma":0.01..9.99=1})"},
    {.key = "vibrance", .title = "Vibrance…",
     .schema = R"({"vibrance":-100..100=0,"saturation":-100..100=0})"},
    {.key = "hueSaturation", .title = "Hue/Saturation…", .shortcut = "Cmd+U",
     .schema = R"({"hue":-180..180=0,"saturation":-100..100=0,"lightness":-100..100=0,"colorize":bool=false,"reds":json,"yellows":json,"greens":json,"cyans":json,"blues":json,"magentas":json} (per range {"hue","saturation","lightness","range":[4 hue degrees]}; colorize: hue 0..360, saturation 0..100))"},
    {.key = "colorBalance", .title = "Color Balance…", .shortcut = "Cmd+B",
     .schema = R"({"shadows":json,"midtones":json,"highlights":json,"preserveLuminosity":bool=true} (each tone [cyan-red, magenta-green, yellow-blue] in -100..100))"},
    {.key = "blackWhite", .title = "Black & White…", .shortcut = "Cmd+Alt+Shift+B",
     .schema = R"({"reds":-200..300=40,"yellows":-200..300=60,"greens":-200..300=40,"cyans":-200..300=60,"blues":-200..300=20,"magentas":-200..300=80,"tint":bool=false,"tintColor":"#rrggbb"})"},
    {.key = "photoFilter", .title = "Photo Filter…",
     .schema = R"({"filter":"warming85|warmingLBA|warming81|cooling80|coolingLBB|cooling82|red|orange|yellow|green|cyan|blue|violet|magenta|sepia|deepRed|deepBlue|deepEmerald|deepYellow|underwater","color":"#rrggbb","density":0..100=25,"preserveLuminosity":bool=true})"},
    {.key = "channelMixer", .title = "Channel Mixer…",
     .schema = R"({"red":json,"green":json,"blue":json,"gray":json,"monochrome":bool=false} (per output channel [red %, green %, blue %, constant %] in -200..200; gray = the monochrome mix))"},
    {.key = "invert", .title = "Invert", .shortcut = "Cmd+I",
     .schema = R"({})"},
    {.key = "posterize", .title = "Posterize…",
     .schema = R"({"levels":2..255=4})"},
    {.key = "threshold", .title = "Threshold…",
     .schema = R"({"level":1..255=128})"},
    {.key = "gradientMap", .title = "Gradient Map…",
     .schema = R"({"stops":json,"reverse":bool=false,"dither":bool=false} (stops [[location 0..1, "#rrggbb"], …], 2..64))"},
    {.key = "selectiveColor", .title = "Selective Color…",
     .schema = R"({"method":"relative|absolute"="relative","colors":"reds|yellows|greens|cyans|blues|magentas|whites|neutrals|blacks"="reds","cyan":-100..100=0,"magenta":-100..100=0,"yellow":-100..100=0,"black":-100..100=0,"reds":json} (per-range [c,m,y,k] arrays: reds yellows greens cyans blues magentas whites neutrals blacks))"},
    {.key = "colorLookup", .title = "Color Lookup…",
     .schema = R"({"lut":"none|warm|cool|tealOrange|bleachBypass|fadedFilm|dayForNight|monoContrast|crossProcess"="none","file":text,"interpolation":"trilinear|tetrahedral"="trilinear","dither":bool=false,"data":json} (file: .cube/.3dl/.look path; data: file text + "fileName"))"},
}};

namespace {

constexpr std::string_view kNewLayerPrefix = "layer.newAdjustmentLayer.";
constexpr std::string_view kImagePrefix = "image.adjustments.";

// Identifiers, two per kind in table order, made on first use and kept for the
// life of the process.
const std::array<std::string, 2 * ADJUSTMENT_KINDS.size()>& generated_ids() {
    static const auto ids = [] {
        std::array<std::string, 2 * ADJUSTMENT_KINDS.size()> out;
        for (std::size_t i = 0; i < ADJUSTMENT_KINDS.size(); ++i) {
            out[2 * i] = std::string(kNewLayerPrefix) + std::string(ADJUSTMENT_KINDS[i].key);
            out[2 * i + 1] = std::string(kImagePrefix) + std::string(ADJUSTMENT_KINDS[i].key);
        }
        return out;
    }();
    return ids;
}

}  // namespace

std::vector<CommandDescriptor> generated_adjustment_commands() {
    const auto& ids = generated_ids();
    std::vector<families::Row> rows;
    rows.reserve(ids.size());
    for (std::size_t i = 0; i < ADJUSTMENT_KINDS.size(); ++i) {
        const AdjustmentKind& kind = ADJUSTMENT_KINDS[i];
        rows.push_back({.id = ids[2 * i], .title = kind.title, .menu = "Layer › New Adjustment Layer",
                        .schema = kind.schema, .check = needs_document, .run = run_new_adjustment_layer,
                        .traits = {.adjustment_kind = kind.key}});
        rows.push_back({.id = ids[2 * i + 1], .title = kind.title, .menu = "Image › Adjustments",
                        .shortcut = kind.shortcut, .schema = kind.schema, .check = needs_fill_target,
                        .run = run_image_adjustment,
                        .traits = {.takes_target = true, .mask_target_on_layer = true, .adjustment_kind = kind.key}});
    }
    return families::build(rows);
}

}  // namespace lf::commands
