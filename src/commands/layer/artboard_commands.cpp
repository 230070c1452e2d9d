// Artboards: creation, editing, guides and export.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "layer.new.artboard", .title = "Artboard…", .menu = "Layer › New", .precondition = "needs_document",
     .schema = R"({"rect":[x,y,w,h]? | "x","y","width","height"? (default: canvas size, right of the last board),"preset":"iPhone 14|Web 1920|A4|…"?,"name":str?,"background":"white|black|transparent|custom"="white","color":[r,g,b]|"#rrggbb"? (custom)} → {layer, rect})"},
    {.id = "layer.new.artboardFromGroup", .title = "Artboard from Group…", .menu = "Layer › New", .precondition = "needs_top_level_group",
     .schema = R"({"layer":id? (a top-level group; default active),"background":…?} → {layer, rect})"},
    {.id = "layer.new.artboardFromLayers", .title = "Artboard from Layers…", .menu = "Layer › New", .precondition = "needs_layers_outside_artboards",
     .schema = R"({"name":str?,"background":…?} (the selected layers) → {layer, rect})"},
    {.id = "layer.artboard.set", .title = "Edit Artboard", .precondition = "needs_active_artboard",
     .schema = R"({"layer":id? (default: the active artboard),"x","y","width","height"?|"rect":[x,y,w,h]?,"preset":str?,"background":"white|black|transparent|custom"?,"color":…?,"name":str?,"moveContents":bool=true} → {layer, rect})"},
    {.id = "view.clearSelectedArtboardGuides", .title = "Clear Selected Artboard Guides", .menu = "View", .precondition = "needs_active_artboard",
     .schema = R"({} (guides inside the active artboard))", .traits = {.busy_exempt = true, .floating = FloatingRule::Keep}},
    {.id = "file.export.artboardsToFiles", .title = "Artboards to Files…", .menu = "File › Export", .precondition = "needs_artboards",
     .schema = R"({"dir":folder,"format":"png|jpg|psd|tiff|…"="png","prefix":str=document name ("" = none),"artboards":[id]? (default all),"quality":0..12?} → {files})"},
    {.id = "file.export.artboardsToPdf", .title = "Artboards to PDF…", .menu = "File › Export", .precondition = "needs_artboards",
     .schema = R"({"path":str (.pdf),"artboards":[id]?} → {path, pages, warnings} (one page per board: vectors, text and images))"},
};

}  // namespace

std::vector<CommandDescriptor> artboard_commands() { return families::build(kRows); }

}  // namespace lf::commands
