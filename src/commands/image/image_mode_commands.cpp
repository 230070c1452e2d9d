// Arbitrary canvas rotation and the Indexed, Color Table, Bitmap and Duotone
// modes.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "image.rotation.arbitrary", .title = "Arbitrary…", .menu = "Image › Image Rotation", .precondition = "needs_document",
     .schema = R"({"angle":-359.99..359.99=0,"direction":"cw|ccw"="cw","interpolation":"bicubic|bilinear|nearest"="bicubic"})"},
    {.id = "image.mode.indexedColor", .title = "Indexed Color…", .menu = "Image › Mode", .precondition = "needs_indexable_mode",
     .schema = R"({"palette":"selective|perceptual|adaptive|exact|systemMac|systemWindows|web|uniform"="selective","colors":2..256=256,"forced":"blackWhite|none|primaries|web"="blackWhite","transparency":bool=true,"dither":"diffusion|none|pattern|noise"="diffusion","amount":0..100=75} (flattens))"},
    {.id = "image.mode.colorTable", .title = "Color Table…", .menu = "Image › Mode", .precondition = "needs_indexed_mode",
     .schema = R"({"table":"custom|blackBody|grayscale|spectrum|systemMac|systemWindows|web"="custom","colors":json,"entries":json,"transparent":json} (colors: ["#rrggbb", …]; entries: {"index": "#rrggbb"}; transparent: index|null))"},
    {.id = "image.mode.bitmap", .title = "Bitmap…", .menu = "Image › Mode", .precondition = "needs_grayscale_for_bitmap",
     .schema = R"({"method":"diffusion|threshold|pattern|halftone"="diffusion","frequency":1..999=53,"angle":-180..180=45,"shape":"round|ellipse|line|square|diamond|cross"="round"} (halftone frequency in lines/inch; flattens))"},
    {.id = "image.mode.duotone", .title = "Duotone…", .menu = "Image › Mode", .precondition = "needs_grayscale_for_duotone",
     .schema = R"({"type":"duotone|monotone|tritone|quadtone"="duotone","inks":json} (inks: [{"name","color":"#rrggbb","curve":[[in,out],…] in 0..100}, …]))"},
};

}  // namespace

std::vector<CommandDescriptor> image_mode_commands() { return families::build(kRows); }

}  // namespace lf::commands
