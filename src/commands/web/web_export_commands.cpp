// Web image exports: Save for Web, Quick Export, export preferences and image
// assets.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "file.export.saveForWebLegacy", .title = "Save for Web (Legacy)…", .menu = "File › Export", .precondition = "needs_document", .shortcut = "Cmd+Alt+Shift+S",
     .schema = R"({"preset":"GIF 128 Dithered|JPEG High|PNG-24|…"?,"format":"gif|png8|png24|jpeg|wbmp"="png24","palette":"perceptual|selective|adaptive|restrictive|exact|systemMac|systemWindows|uniform"="selective","colors":2..256=256,"dither":"none|diffusion|pattern|noise"="diffusion","ditherAmount":0..100=88,"transparency":bool=true,"matte":"#rrggbb|none"="#ffffff","interlaced":bool=false,"webSnap":0..100=0,"quality":0..100=60,"progressive":bool=false,"optimized":bool=true,"embedIcc":bool=false,"metadata":"none|copyright|copyrightAndContact|all"="copyright","convertToSrgb":bool=true,"width"|"height"|"percent"? (image size),"resample":"bicubic|bilinear|nearest"?,"path":file? (whole image),"dir":folder? (one file per slice in images/),"html":bool=false,"slices":"all|user"="all","numbers":[n]?} → no path/dir: {bytes,width,height,colors} estimate; else {files, html, bytes})"},
    {.id = "file.export.quickExport", .title = "Quick Export", .precondition = "needs_document",
     .schema = R"({"path":str? (required unless Export Preferences › Location is "sameFolder" and the document is saved)} → {path, format, bytes})"},
    {.id = "file.export.exportPreferences", .title = "Export Preferences…", .menu = "File › Export", .precondition = "always_available",
     .schema = R"({"quickExportFormat":"png|jpg|gif|webp"?,"quickExportLocation":"ask|sameFolder"?,"jpegQuality":1..100?,"metadata":"none|copyright|all"?,"convertToSrgb":bool?} → {values})"},
    {.id = "file.generate.imageAssets", .title = "Image Assets", .menu = "File › Generate", .precondition = "needs_document",
     .schema = R"({"on":bool? (default: toggle),"dir":folder? (default <document>-assets next to the file)} → {enabled, files, errors}; layers named like "foo.png", "200% foo@2x.png", "48x48 icons/a.png8", "photo.jpg80%" are exported, now and after each save)"},
};

}  // namespace

std::vector<CommandDescriptor> web_export_commands() { return families::build(kRows); }

}  // namespace lf::commands
