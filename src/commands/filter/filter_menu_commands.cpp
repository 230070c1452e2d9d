// The Filter menu's classic filters (blur, sharpen, noise, mosaic, emboss,
// distort, other) and Last Filter.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "filter.blur.gaussianBlur", .title = "Gaussian Blur…", .menu = "Filter › Blur", .precondition = "needs_pixel_layer",
     .schema = R"({"radius":0.1..1000=1})"},
    {.id = "filter.blur.blur", .title = "Blur", .menu = "Filter › Blur", .precondition = "needs_pixel_layer",
     .schema = R"({})"},
    {.id = "filter.blur.blurMore", .title = "Blur More", .menu = "Filter › Blur", .precondition = "needs_pixel_layer",
     .schema = R"({})"},
    {.id = "filter.sharpen.sharpen", .title = "Sharpen", .menu = "Filter › Sharpen", .precondition = "needs_pixel_layer",
     .schema = R"({})"},
    {.id = "filter.sharpen.sharpenMore", .title = "Sharpen More", .menu = "Filter › Sharpen", .precondition = "needs_pixel_layer",
     .schema = R"({})"},
    {.id = "filter.sharpen.sharpenEdges", .title = "Sharpen Edges", .menu = "Filter › Sharpen", .precondition = "needs_pixel_layer",
     .schema = R"({})"},
    {.id = "filter.noise.despeckle", .title = "Despeckle", .menu = "Filter › Noise", .precondition = "needs_pixel_layer",
     .schema = R"({})"},
    {.id = "filter.blur.boxBlur", .title = "Box Blur…", .menu = "Filter › Blur", .precondition = "needs_pixel_layer",
     .schema = R"({"radius":1..2000=1})"},
    {.id = "filter.blur.motionBlur", .title = "Motion Blur…", .menu = "Filter › Blur", .precondition = "needs_pixel_layer",
     .schema = R"({"angle":-360..360=0,"distance":1..2000=10})"},
    {.id = "filter.blur.radialBlur", .title = "Radial Blur…", .menu = "Filter › Blur", .precondition = "needs_pixel_layer",
     .schema = R"({"amount":1..100=10,"method":"spin|zoom","centerX":0..1=0.5,"centerY":0..1=0.5})"},
    {.id = "filter.blur.surfaceBlur", .title = "Surface Blur…", .menu = "Filter › Blur", .precondition = "needs_pixel_layer",
     .schema = R"({"radius":1..100=5,"threshold":2..255=15})"},
    {.id = "filter.sharpen.unsharpMask", .title = "Unsharp Mask…", .menu = "Filter › Sharpen", .precondition = "needs_pixel_layer",
     .schema = R"({"amount":1..500=50,"radius":0.1..1000=1,"threshold":0..255=0})"},
    {.id = "filter.sharpen.smartSharpen", .title = "Smart Sharpen…", .menu = "Filter › Sharpen", .precondition = "needs_pixel_layer",
     .schema = R"({"amount":1..500=100,"radius":0.1..64=1,"reduceNoise":0..100=10})"},
    {.id = "filter.noise.addNoise", .title = "Add Noise…", .menu = "Filter › Noise", .precondition = "needs_pixel_layer",
     .schema = R"({"amount":0.1..400=12.5,"distribution":"uniform|gaussian","monochromatic":bool,"seed":u32=0})"},
    {.id = "filter.noise.median", .title = "Median…", .menu = "Filter › Noise", .precondition = "needs_pixel_layer",
     .schema = R"({"radius":1..500=1})"},
    {.id = "filter.noise.dustAndScratches", .title = "Dust & Scratches…", .menu = "Filter › Noise", .precondition = "needs_pixel_layer",
     .schema = R"({"radius":1..500=1,"threshold":0..255=0})"},
    {.id = "filter.pixelate.mosaic", .title = "Mosaic…", .menu = "Filter › Pixelate", .precondition = "needs_pixel_layer",
     .schema = R"({"cellSize":2..200=10})"},
    {.id = "filter.stylize.emboss", .title = "Emboss…", .menu = "Filter › Stylize", .precondition = "needs_pixel_layer",
     .schema = R"({"angle":-180..180=135,"height":1..100=3,"amount":1..500=100})"},
    {.id = "filter.stylize.findEdges", .title = "Find Edges", .menu = "Filter › Stylize", .precondition = "needs_pixel_layer",
     .schema = R"({})"},
    {.id = "filter.stylize.solarize", .title = "Solarize", .menu = "Filter › Stylize", .precondition = "needs_pixel_layer",
     .schema = R"({})"},
    {.id = "filter.distort.twirl", .title = "Twirl…", .menu = "Filter › Distort", .precondition = "needs_pixel_layer",
     .schema = R"({"angle":-999..999=50})"},
    {.id = "filter.distort.pinch", .title = "Pinch…", .menu = "Filter › Distort", .precondition = "needs_pixel_layer",
     .schema = R"({"amount":-100..100=50})"},
    {.id = "filter.distort.spherize", .title = "Spherize…", .menu = "Filter › Distort", .precondition = "needs_pixel_layer",
     .schema = R"({"amount":-100..100=100,"mode":"normal|horizontalOnly|verticalOnly"})"},
    {.id = "filter.distort.wave", .title = "Wave…", .menu = "Filter › Distort", .precondition = "needs_pixel_layer",
     .schema = R"({"generators":1..999=5,"wavelengthMin":1..998=10,"wavelengthMax":2..999=120,"amplitudeMin":1..998=5,"amplitudeMax":1..999=35,"type":"sine|triangle|square","undefinedAreas":"wrap|repeat","seed":u32=0})"},
    {.id = "filter.distort.ripple", .title = "Ripple…", .menu = "Filter › Distort", .precondition = "needs_pixel_layer",
     .schema = R"({"amount":-999..999=100,"size":"small|medium|large"})"},
    {.id = "filter.distort.polarCoordinates", .title = "Polar Coordinates…", .menu = "Filter › Distort", .precondition = "needs_pixel_layer",
     .schema = R"({"mode":"rectangularToPolar|polarToRectangular"})"},
    {.id = "filter.other.highPass", .title = "High Pass…", .menu = "Filter › Other", .precondition = "needs_pixel_layer",
     .schema = R"({"radius":0.1..1000=10})"},
    {.id = "filter.other.minimum", .title = "Minimum…", .menu = "Filter › Other", .precondition = "needs_pixel_layer",
     .schema = R"({"radius":0.2..500=1,"preserve":"squareness|roundness"})"},
    {.id = "filter.other.maximum", .title = "Maximum…", .menu = "Filter › Other", .precondition = "needs_pixel_layer",
     .schema = R"({"radius":0.2..500=1,"preserve":"squareness|roundness"})"},
    {.id = "filter.other.offset", .title = "Offset…", .menu = "Filter › Other", .precondition = "needs_pixel_layer",
     .schema = R"({"horizontal":px=0,"vertical":px=0,"undefinedAreas":"wrap|repeat|transparent"})"},
    {.id = "filter.lastFilter", .title = "Last Filter", .menu = "Filter", .precondition = "last_filter_available", .shortcut = "Cmd+Alt+F",
     .schema = R"({})"},
};

}  // namespace

std::vector<CommandDescriptor> filter_menu_commands() { return families::build(kRows, {.takes_target = true, .mask_target_on_layer = true}); }

}  // namespace lf::commands
