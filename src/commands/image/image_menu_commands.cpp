// Image menu commands on the whole document: size, canvas, crop, trim, colour
// mode, bit depth and duplicate.

#include "commands/families.h"
#include "commands/table.h"
#include "commands/image/canvas_crop.h"
#include "engine/preconditions.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "image.imageSize", .title = "Image Size…", .menu = "Image", .precondition = "needs_document",
     .schema = R"({"width":px,"height":px,"resolution":ppi,"resample":"bicubic|bilinear|nearest|lanczos|preserveDetails|none"="bicubic"})"},
    {.id = "image.canvasSize", .title = "Canvas Size…", .menu = "Image", .precondition = "needs_document",
     .schema = R"({"width":px,"height":px,"relative":bool=false,"anchor":"topLeft|top|topRight|left|center|right|bottomLeft|bottom|bottomRight"="center","extensionColor":"background|foreground|white|black|transparent|#rrggbb"="background"})"},
    {.id = "image.crop", .title = "Crop", .menu = "Image",
     .schema = R"({"x":px,"y":px,"width":px,"height":px,"deleteCroppedPixels":bool=true})", .check = needs_document, .run = run_crop},
    {.id = "image.trim", .title = "Trim…", .menu = "Image", .precondition = "needs_document",
     .schema = R"({"basedOn":"transparent|topLeft|bottomRight"="transparent","top":bool=true,"bottom":bool=true,"left":bool=true,"right":bool=true})"},
    {.id = "image.mode.rgb", .title = "RGB Color", .menu = "Image › Mode", .precondition = "needs_document",
     .schema = R"({"profile":"<builtin id>|working|/path/to/profile.icc"=working,"intent":"perceptual|relative|saturation|absolute"="relative","bpc":bool=true})"},
    {.id = "image.mode.grayscale", .title = "Grayscale", .menu = "Image › Mode", .precondition = "needs_document",
     .schema = R"({"profile":"<builtin id>|working|/path/to/profile.icc"=working,"intent":"perceptual|relative|saturation|absolute"="relative","bpc":bool=true})"},
    {.id = "image.mode.cmyk", .title = "CMYK Color", .menu = "Image › Mode", .precondition = "needs_document",
     .schema = R"({"profile":"<builtin id>|working|/path/to/profile.icc"=working,"intent":"perceptual|relative|saturation|absolute"="relative","bpc":bool=true})"},
    {.id = "image.mode.lab", .title = "Lab Color", .menu = "Image › Mode", .precondition = "needs_document",
     .schema = R"({"profile":"<builtin id>|working|/path/to/profile.icc"=working,"intent":"perceptual|relative|saturation|absolute"="relative","bpc":bool=true})"},
    {.id = "image.mode.bits8", .title = "8 Bits/Channel", .menu = "Image › Mode", .precondition = "needs_document",
     .schema = R"({})"},
    {.id = "image.mode.bits16", .title = "16 Bits/Channel", .menu = "Image › Mode", .precondition = "needs_document",
     .schema = R"({})"},
    {.id = "image.mode.bits32", .title = "32 Bits/Channel", .menu = "Image › Mode", .precondition = "needs_document",
     .schema = R"({})"},
    {.id = "image.duplicate", .title = "Duplicate…", .menu = "Image", .precondition = "needs_document",
     .schema = R"({"name":str,"mergedOnly":bool=false})"},
};

}  // namespace

std::vector<CommandDescriptor> image_menu_commands() { return families::build(kRows); }

}  // namespace lf::commands
