// File menu document commands, placing, imports, exports, automation scripts
// and bulk guides.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "file.closeAll", .title = "Close All", .menu = "File", .precondition = "needs_document", .shortcut = "Cmd+Alt+W",
     .schema = R"({})", .traits = {.busy_exempt = true}},
    {.id = "file.closeOthers", .title = "Close Others", .menu = "File", .precondition = "needs_document", .shortcut = "Cmd+Alt+P",
     .schema = R"({"document":index? (the one to keep; default active)})"},
    {.id = "file.saveACopy", .title = "Save a Copy…", .menu = "File", .precondition = "needs_document", .shortcut = "Cmd+Alt+S",
     .schema = R"({"path":str (format from the extension),"quality":0..12? (JPEG),"layers":bool=true,"tiffLayers":bool=false (TIFF: keep the layers; flat by default),"pdfEditing":bool=true (PDF: Preserve Photoshop Editing Capabilities)})"},
    {.id = "file.openAs", .title = "Open As…", .menu = "File", .precondition = "always_available", .shortcut = "Cmd+Alt+Shift+O",
     .schema = R"({"path":str,"as":"psd|png|jpg|tiff|…"? (decode as this format)})"},
    {.id = "file.revert", .title = "Revert", .menu = "File", .precondition = "revert_available", .shortcut = "F12",
     .schema = R"({} (reloads the saved file as one undoable step))"},
    {.id = "file.placeEmbedded", .title = "Place Embedded…", .menu = "File", .precondition = "needs_document",
     .schema = R"({"path":str,"scale":%? (default: fit when larger than the canvas),"fit":bool=true,"center":[x,y]?})"},
    {.id = "file.placeLinked", .title = "Place Linked…", .menu = "File", .precondition = "needs_document",
     .schema = R"({"path":str,"scale":%?,"fit":bool=true,"center":[x,y]?})"},
    {.id = "file.importPdf", .title = "Import PDF", .precondition = "always_available",
     .schema = R"({"path":str,"page":1..=100000=1,"pages":[n…]? (several, each its own document),"resolution":ppi=300,"as":"pixels|layers"="pixels","cropTo":"boundingBox|mediaBox|cropBox|bleedBox|trimBox|artBox"="cropBox","mode":"rgb|grayscale|cmyk|lab"?,"depth":8|16?})"},
    {.id = "file.fileInfo", .title = "File Info…", .menu = "File", .precondition = "needs_document", .shortcut = "Cmd+Alt+Shift+I",
     .schema = R"({"title":str?,"author":str?,"authorTitle":str?,"description":str?,"keywords":[str]|"a; b"?,"copyright":str?,"copyrightStatus":"unknown|copyrighted|publicDomain"?,"copyrightUrl":str?} (no keys: read))"},
    {.id = "file.automate.batch", .title = "Batch…", .menu = "File › Automate", .precondition = "always_available",
     .schema = R"({"steps":[[commandId,params]|{"command":id,"params":{}}…] (a recorded action),"input":folder|[paths],"output":folder,"format":"same|png|jpg|psd|tiff|…"="same","quality":0..12?,"tiffLayers":bool=false} → {files, errors} (an input whose output name was already written in the run goes to errors))"},
    {.id = "file.scripts.imageProcessor", .title = "Image Processor…", .menu = "File › Scripts", .precondition = "always_available",
     .schema = R"({"input":folder|[paths],"output":folder,"format":"jpg|png|psd|tiff|…"="jpg","quality":0..12=8,"tiffLayers":bool=false,"width":px?,"height":px? (fit, never enlarge),"convertToSrgb":bool=false} → {files, errors} (an input whose output name was already written in the run goes to errors))"},
    {.id = "file.export.layersToFiles", .title = "Layers to Files…", .menu = "File › Export", .precondition = "needs_document",
     .schema = R"({"dir":folder,"format":"png|jpg|psd|tiff|…"="png","prefix":str=document name,"visibleOnly":bool=true,"quality":0..12?,"tiffLayers":bool=false} → {files})"},
    {.id = "file.export.colorLookupTables", .title = "Color Lookup Tables…", .menu = "File › Export", .precondition = "has_visible_adjustment_layers",
     .schema = R"({"path":str? (.cube; omit to return the text),"size":2..256=33,"title":str?})"},
    {.id = "file.automate.fitImage", .title = "Fit Image…", .menu = "File › Automate", .precondition = "needs_document",
     .schema = R"({"width":px,"height":px,"dontEnlarge":bool=false,"resample":"bicubic|bilinear|nearest|lanczos|preserveDetails"="bicubic"})"},
    {.id = "file.automate.conditionalModeChange", .title = "Conditional Mode Change…", .menu = "File › Automate", .precondition = "needs_document",
     .schema = R"({"from":["rgb","grayscale","cmyk","lab","indexed","bitmap",…]|"any"="any","to":"rgb|grayscale|cmyk|lab"})"},
    {.id = "file.scripts.flattenAllLayerEffects", .title = "Flatten All Layer Effects", .menu = "File › Scripts", .precondition = "needs_document",
     .schema = R"({})"},
    {.id = "file.scripts.flattenAllMasks", .title = "Flatten All Masks", .menu = "File › Scripts", .precondition = "needs_document",
     .schema = R"({} (pixel layers; masks on other layer kinds are left))"},
    {.id = "file.scripts.loadFilesIntoStack", .title = "Load Files into Stack…", .menu = "File › Scripts", .precondition = "always_available",
     .schema = R"({"paths":[str]|folder,"createSmartObject":bool=false} → new document with one layer per file (inside one smart object with createSmartObject))"},
    {.id = "view.newGuideLayout", .title = "New Guide Layout…", .menu = "View", .precondition = "needs_document",
     .schema = R"({"columns":n=0,"width":px?,"gutter":px=0,"rows":n=0,"height":px?,"rowGutter":px=gutter,"margin":px|[top,left,bottom,right]=0,"centerColumns":bool=false,"clearExisting":bool=false})", .traits = {.busy_exempt = true, .floating = FloatingRule::Keep}},
    {.id = "view.newGuidesFromShape", .title = "New Guides From Shape", .menu = "View", .precondition = "active_layer_is_shape",
     .schema = R"({"layer":id?})", .traits = {.busy_exempt = true, .floating = FloatingRule::Keep}},
    {.id = "view.clearCanvasGuides", .title = "Clear Canvas Guides", .menu = "View", .precondition = "needs_document",
     .schema = R"({})", .traits = {.busy_exempt = true, .floating = FloatingRule::Keep}},
};

}  // namespace

std::vector<CommandDescriptor> file_menu_commands() { return families::build(kRows); }

}  // namespace lf::commands
