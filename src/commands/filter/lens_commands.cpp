// Lens correction, adaptive wide angle, the camera raw filter and batch lens
// correction.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "filter.lensCorrection", .title = "Lens Correction…", .menu = "Filter", .precondition = "needs_pixel_or_smart_layer", .shortcut = "Cmd+Shift+R",
     .schema = R"({"profile":"none|auto|generic|measured","lens":text,"cameraMaker":json,"cameraModel":json,"aperture":json,"calibration":json,"focalLength":mm=0,"correctDistortion":bool=true,"correctVignette":bool=true,"correctCA":bool=true,"autoScale":bool=false,"distortion":-100..100=0,"redCyan":-100..100=0,"greenMagenta":-100..100=0,"blueYellow":-100..100=0,"vignetteAmount":-100..100=0,"vignetteMidpoint":0..100=50,"vertical":-100..100=0,"horizontal":-100..100=0,"angle":-180..180=0,"scale":50..150=100,"edge":"transparency|edgeExtension|black|white","straighten":[[x,y],[x,y]]?})", .traits = {.takes_target = true, .mask_target_on_layer = true}},
    {.id = "filter.adaptiveWideAngle", .title = "Adaptive Wide Angle…", .menu = "Filter", .precondition = "needs_pixel_or_smart_layer", .shortcut = "Cmd+Alt+Shift+A",
     .schema = R"({"model":"auto|fisheye|perspective|fullSpherical","focalLength":0..200=0,"cropFactor":0.1..10=1,"scale":50..150=100,"constraints":[{"a":[x,y],"b":[x,y],"orientation":"free|horizontal|vertical"}]})", .traits = {.takes_target = true, .mask_target_on_layer = true}},
    {.id = "filter.cameraRaw", .title = "Didori Rir Filter…", .menu = "Filter", .precondition = "needs_pixel_or_smart_layer", .shortcut = "Cmd+Shift+A",
     .schema = R"({"temperature":-100..100=0,"tint":-100..100=0,"exposure":-5..5=0,"contrast":-100..100=0,"highlights":-100..100=0,"shadows":-100..100=0,"whites":-100..100=0,"blacks":-100..100=0,"texture":-100..100=0,"clarity":-100..100=0,"dehaze":-100..100=0,"vibrance":-100..100=0,"saturation":-100..100=0,"curveHighlights":-100..100=0,"curveLights":-100..100=0,"curveDarks":-100..100=0,"curveShadows":-100..100=0,"curveSplits":[25,50,75],"pointCurve":[[in,out]],"pointCurveRed":[[in,out]],"pointCurveGreen":[[in,out]],"pointCurveBlue":[[in,out]],"hslHue":[8],"hslSat":[8],"hslLum":[8],"gradeShadows":{"hue":deg,"sat":0..100,"lum":-100..100},"gradeMidtones":{},"gradeHighlights":{},"gradeGlobal":{},"gradeBlending":0..100=50,"gradeBalance":-100..100=0,"sharpenAmount":0..150=0,"sharpenRadius":0.5..3=1,"sharpenDetail":0..100=25,"sharpenMasking":0..100=0,"noiseLuminance":0..100=0,"noiseLuminanceDetail":0..100=50,"noiseColor":0..100=0,"noiseColorDetail":0..100=50,"grainAmount":0..100=0,"grainSize":0..100=25,"grainRoughness":0..100=50,"vignetteAmount":-100..100=0,"vignetteMidpoint":0..100=50,"vignetteRoundness":-100..100=0,"vignetteFeather":0..100=50,"vignetteHighlights":0..100=0,"vignetteStyle":"highlightPriority|colorPriority|paintOverlay","seed":u32=0})", .traits = {.takes_target = true, .mask_target_on_layer = true}},
    {.id = "file.automate.lensCorrection", .title = "Lens Correction…", .menu = "File › Automate", .precondition = "always_available",
     .schema = R"({"input":folder|[files],"output":folder,"format":"same|jpg|png|tif|psd","quality":0..12?, …Filter › Lens Correction params ("profile" defaults to "auto")})"},
};

}  // namespace

std::vector<CommandDescriptor> lens_commands() { return families::build(kRows); }

}  // namespace lf::commands
