// The further Filter menu filters: pixelate, stylize, distort, render, noise,
// the special blurs, the Blur Gallery, other and video.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "filter.pixelate.colorHalftone", .title = "Color Halftone…", .menu = "Filter › Pixelate", .precondition = "needs_pixel_layer",
     .schema = R"({"maxRadius":4..127=8,"channel1":-360..360=108,"channel2":-360..360=162,"channel3":-360..360=90,"channel4":-360..360=45})"},
    {.id = "filter.pixelate.crystallize", .title = "Crystallize…", .menu = "Filter › Pixelate", .precondition = "needs_pixel_layer",
     .schema = R"({"cellSize":3..300=10,"seed":u32=0})"},
    {.id = "filter.pixelate.facet", .title = "Facet", .menu = "Filter › Pixelate", .precondition = "needs_pixel_layer",
     .schema = R"({})"},
    {.id = "filter.pixelate.fragment", .title = "Fragment", .menu = "Filter › Pixelate", .precondition = "needs_pixel_layer",
     .schema = R"({})"},
    {.id = "filter.pixelate.mezzotint", .title = "Mezzotint…", .menu = "Filter › Pixelate", .precondition = "needs_pixel_layer",
     .schema = R"({"type":"fineDots|mediumDots|grainyDots|coarseDots|shortLines|mediumLines|longLines|shortStrokes|mediumStrokes|longStrokes","seed":u32=0})"},
    {.id = "filter.pixelate.pointillize", .title = "Pointillize…", .menu = "Filter › Pixelate", .precondition = "needs_pixel_layer",
     .schema = R"({"cellSize":3..300=5,"seed":u32=0,"background":json})"},
    {.id = "filter.stylize.diffuse", .title = "Diffuse…", .menu = "Filter › Stylize", .precondition = "needs_pixel_layer",
     .schema = R"({"mode":"normal|darkenOnly|lightenOnly|anisotropic","seed":u32=0})"},
    {.id = "filter.stylize.extrude", .title = "Extrude…", .menu = "Filter › Stylize", .precondition = "needs_pixel_layer",
     .schema = R"({"type":"blocks|pyramids","size":2..255=30,"depth":1..255=30,"depthMode":"random|levelBased","solidFrontFaces":bool,"maskIncompleteBlocks":bool,"seed":u32=0})"},
    {.id = "filter.stylize.oilPaint", .title = "Oil Paint…", .menu = "Filter › Stylize", .precondition = "needs_pixel_layer",
     .schema = R"({"stylization":0.1..10=4,"cleanliness":0..10=5,"scale":0.1..10=1,"bristleDetail":0..10=5,"lighting":bool=true,"angle":-180..180=-60,"shine":0..10=1})"},
    {.id = "filter.stylize.tiles", .title = "Tiles…", .menu = "Filter › Stylize", .precondition = "needs_pixel_layer",
     .schema = R"({"count":1..99=10,"maxOffset":1..99=10,"fill":"background|foreground|inverse|unaltered","seed":u32=0,"foreground":json,"background":json})"},
    {.id = "filter.stylize.traceContour", .title = "Trace Contour…", .menu = "Filter › Stylize", .precondition = "needs_pixel_layer",
     .schema = R"({"level":0..255=128,"edge":"lower|upper"})"},
    {.id = "filter.stylize.wind", .title = "Wind…", .menu = "Filter › Stylize", .precondition = "needs_pixel_layer",
     .schema = R"({"method":"wind|blast|stagger","direction":"fromRight|fromLeft","seed":u32=0})"},
    {.id = "filter.distort.displace", .title = "Displace…", .menu = "Filter › Distort", .precondition = "needs_pixel_layer",
     .schema = R"({"horizontal":-999..999=10,"vertical":-999..999=10,"fit":"stretch|tile","undefinedAreas":"repeat|wrap","mapDocument":doc,"mapPath":text,"mapLayer":json})"},
    {.id = "filter.distort.shear", .title = "Shear…", .menu = "Filter › Distort", .precondition = "needs_pixel_layer",
     .schema = R"({"amount":-100..100=0,"undefinedAreas":"wrap|repeat","points":json})"},
    {.id = "filter.distort.zigZag", .title = "ZigZag…", .menu = "Filter › Distort", .precondition = "needs_pixel_layer",
     .schema = R"({"amount":-100..100=10,"ridges":0..20=5,"style":"pondRipples|outFromCenter|aroundCenter"})"},
    {.id = "filter.render.fibers", .title = "Fibers…", .menu = "Filter › Render", .precondition = "needs_pixel_layer",
     .schema = R"({"variance":1..64=16,"strength":1..64=4,"seed":u32=0,"foreground":json,"background":json})"},
    {.id = "filter.render.lensFlare", .title = "Lens Flare…", .menu = "Filter › Render", .precondition = "needs_pixel_layer",
     .schema = R"({"brightness":10..300=100,"centerX":0..1=0.5,"centerY":0..1=0.5,"lens":"zoom|prime35|prime105|moviePrime"})"},
    {.id = "filter.render.lightingEffects", .title = "Lighting Effects…", .menu = "Filter › Render", .precondition = "needs_pixel_layer",
     .schema = R"({"lightType":"spot|point|infinite","intensity":-100..100=75,"lightX":0..1=0.25,"lightY":0..1=0.2,"lightZ":0..2=0.6,"targetX":0..1=0.5,"targetY":0..1=0.55,"cone":1..89=45,"hotspot":0..100=50,"angle":-180..180=135,"elevation":0..90=45,"gloss":-100..100=0,"metallic":-100..100=0,"exposure":-100..100=0,"ambience":-100..100=8,"texture":"none|red|green|blue|alpha|luminance","height":0..100=50,"whiteIsHigh":bool=true,"lights":json})"},
    {.id = "filter.render.relight", .title = "Relight…", .menu = "Filter › Render", .precondition = "relight_precondition",
     .schema = R"({"angle":-180..180=45,"elevation":0..90=40,"intensity":0..100=40,"ambient":0..100=55,"warmth":-100..100=0,"softness":1..100=25})"},
    {.id = "filter.noise.reduceNoise", .title = "Reduce Noise…", .menu = "Filter › Noise", .precondition = "needs_pixel_layer",
     .schema = R"({"strength":0..10=6,"preserveDetails":0..100=60,"reduceColorNoise":0..100=45,"sharpenDetails":0..100=25,"removeJpegArtifact":bool})"},
    {.id = "filter.blur.smartBlur", .title = "Smart Blur…", .menu = "Filter › Blur", .precondition = "needs_pixel_layer",
     .schema = R"({"radius":0.1..100=3,"threshold":0.1..100=25,"quality":"high|medium|low","mode":"normal|edgeOnly|overlayEdge"})"},
    {.id = "filter.blur.lensBlur", .title = "Lens Blur…", .menu = "Filter › Blur", .precondition = "needs_pixel_layer",
     .schema = R"({"radius":0..100=15,"shape":"hexagon|triangle|square|pentagon|heptagon|octagon","bladeCurvature":0..100=0,"rotation":0..360=0,"depthMap":"none|transparency|layerMask","focalDistance":0..255=0,"invert":bool,"brightness":0..100=0,"threshold":0..255=255,"noise":0..100=0,"distribution":"uniform|gaussian","monochromatic":bool,"seed":u32=0})"},
    {.id = "filter.blur.shapeBlur", .title = "Shape Blur…", .menu = "Filter › Blur", .precondition = "needs_pixel_layer",
     .schema = R"({"radius":5..1000=10,"shape":"circle|ring|square|diamond|triangle|hexagon|star|heart|cross"})"},
    {.id = "filter.blurGallery.tiltShift", .title = "Tilt-Shift…", .menu = "Filter › Blur Gallery", .precondition = "needs_pixel_layer",
     .schema = R"({"blur":0..500=15,"centerX":0..1=0.5,"centerY":0..1=0.5,"angle":-90..90=0,"focus":0..1=0.1,"transition":0.01..1=0.15})"},
    {.id = "filter.blurGallery.irisBlur", .title = "Iris Blur…", .menu = "Filter › Blur Gallery", .precondition = "needs_pixel_layer",
     .schema = R"({"blur":0..500=15,"centerX":0..1=0.5,"centerY":0..1=0.5,"radiusX":0.01..1=0.35,"radiusY":0.01..1=0.25,"angle":-180..180=0,"roundness":0..100=0,"feather":0..0.99=0.5,"pins":json})"},
    {.id = "filter.blurGallery.fieldBlur", .title = "Field Blur…", .menu = "Filter › Blur Gallery", .precondition = "needs_pixel_layer",
     .schema = R"({"blur":0..500=15,"centerX":0..1=0.5,"centerY":0..1=0.5,"pins":json})"},
    {.id = "filter.blurGallery.spinBlur", .title = "Spin Blur…", .menu = "Filter › Blur Gallery", .precondition = "needs_pixel_layer",
     .schema = R"({"blurAngle":0..360=15,"centerX":0..1=0.5,"centerY":0..1=0.5,"radiusX":0.01..1=0.3,"radiusY":0.01..1=0.3,"angle":-180..180=0,"pins":json})"},
    {.id = "filter.blurGallery.pathBlur", .title = "Path Blur…", .menu = "Filter › Blur Gallery", .precondition = "needs_pixel_layer",
     .schema = R"({"speed":0..500=50,"taper":0..100=0,"startX":0..1=0.2,"startY":0..1=0.5,"endX":0..1=0.8,"endY":0..1=0.5,"paths":json})"},
    {.id = "filter.other.custom", .title = "Custom…", .menu = "Filter › Other", .precondition = "needs_pixel_layer",
     .schema = R"({"kernel":int[25],"scale":1..9999=1,"offset":-9999..9999=0})"},
    {.id = "filter.other.hsbHsl", .title = "HSB/HSL", .menu = "Filter › Other", .precondition = "needs_pixel_layer",
     .schema = R"({"inputMode":"rgb|hsb|hsl","rowOrder":"hsb|hsl|rgb"})"},
    {.id = "filter.video.deInterlace", .title = "De-Interlace…", .menu = "Filter › Video", .precondition = "needs_pixel_layer",
     .schema = R"({"eliminate":"oddFields|evenFields","createBy":"interpolation|duplication"})"},
    {.id = "filter.video.ntscColors", .title = "NTSC Colors", .menu = "Filter › Video", .precondition = "needs_pixel_layer",
     .schema = R"({})"},
};

}  // namespace

std::vector<CommandDescriptor> filter_more_commands() { return families::build(kRows, {.takes_target = true, .mask_target_on_layer = true}); }

}  // namespace lf::commands
