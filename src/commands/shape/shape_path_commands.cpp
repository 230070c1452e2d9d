// Shapes, document paths, clipping paths, shape styles and vector masks.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

// Fill, stroke and path notations shared by the shape and path schema texts.
constexpr char kFill[] = R"("fill":"#rrggbb"|[r,g,b,a]|{"gradient":{"stops":[[t,"#hex"]],"angle":deg,"scale":%,"style":"linear|radial|angle|reflected|diamond","reverse":bool}}|{"pattern":name}|null (no fill))";
constexpr char kStroke[] = R"("stroke":{"width":px,"color":"#rrggbb"|fill,"opacity":0..100,"align":"inside|center|outside","cap":"butt|round|square","join":"miter|round|bevel","miterLimit":n,"dashes":[multiples of width],"dashOffset":n}|null)";
constexpr char kPath[] = R"(path: {"subpaths":[{"closed":bool=true,"op":"combine|subtract|intersect|exclude","knots":[[x,y] | {"anchor":[x,y],"in":[x,y],"out":[x,y],"smooth":bool}]}],"fillRule":"nonzero|evenodd","inverted":bool})";
constexpr auto kShapeCreateSchema = families::join(R"({"kind":"rect|roundedRect|ellipse|polygon|star|line|path"="rect","rect":[x,y,w,h] (rect/roundedRect/ellipse/polygon/star),"radii":[tl,tr,br,bl]|r (roundedRect=10),"sides":3..100=5,"starRatio":0..1 (star=0.5),"from":[x,y],"to":[x,y],"weight":px=1 (line),"path":{…} (kind path),)",
    kFill,
    R"(=foreground,)",
    kStroke,
    R"(=none,"name":str?,"addTo":layerId? + "op":"combine|subtract|intersect|exclude" (append to an existing shape layer)} → shape.info. )",
    kPath);
constexpr auto kShapeEditSchema = families::join(R"({"layer":id?,"path":{…}? (replaces; drops live shape),"kind":str?,"rect":[x,y,w,h]?,"radii":[tl,tr,br,bl]|r?,"sides":n?,"starRatio":r?,"from":[x,y]?,"to":[x,y]?,"weight":px? (live-shape params regenerate the path),"move":[dx,dy]?,"transform":[a,b,c,d,e,f]?,"op":"combine|…"? + "subpath":index? (default all but the first),"fillRule":"nonzero|evenodd"?,)",
    kFill,
    R"(?,)",
    kStroke,
    R"(? (merged into the current stroke),"name":str?} → shape.info)");
constexpr auto kPathSetSchema = families::join(R"({"name":str|"work"="work","path":{…},"op":"combine|subtract|intersect|exclude"? (append to the existing path with this op instead of replacing)}. )",
    kPath);
constexpr auto kLayerVectorMaskEditSchema = families::join(R"({"layer":id?,"path":{…}?,"enabled":bool?,"linked":bool?,"density":0..100?,"feather":px?,"invert":true?}. )",
    kPath);

constexpr families::Row kRows[] = {
    {.id = "shape.create", .title = "New Shape Layer", .menu = "Layer › New", .precondition = "needs_document",
     .schema = kShapeCreateSchema.view()},
    {.id = "shape.edit", .title = "Edit Shape", .precondition = "needs_active_layer",
     .schema = kShapeEditSchema.view()},
    {.id = "shape.info", .title = "Shape Layer Info", .precondition = "needs_active_layer", .changes_document = false,
     .schema = R"({"layer":id?} → {layer,name,kind,path,fill,stroke,live,bounds:[x,y,w,h]})"},
    {.id = "shape.rasterize", .title = "Rasterize Shape", .menu = "Layer › Rasterize", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?})"},
    {.id = "path.list", .title = "List Paths", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} → {paths:[{name,knots,subpaths}],workPath,clippingPath,layerPath (active layer's shape path / vector mask)})"},
    {.id = "path.info", .title = "Path Info", .precondition = "needs_document", .changes_document = false,
     .schema = R"({"name":str|"work"|"layer"="work"} → {name,path})"},
    {.id = "path.set", .title = "Set Path", .precondition = "needs_document",
     .schema = kPathSetSchema.view()},
    {.id = "path.delete", .title = "Delete Path", .precondition = "needs_document",
     .schema = R"({"name":str|"work"="work"})"},
    {.id = "path.transform", .title = "Free Transform Path", .precondition = "needs_document",
     .schema = R"({"name":str|"work"|"layer"="work","layer":id? (with layer target),"matrix":[a,b,c,d,e,f] | "translateX":px?,"translateY":px?,"scaleX":factor?,"scaleY":factor?,"angle":degrees?} (numeric transforms pivot on path bounds center))"},
    {.id = "path.clippingPath.set", .title = "Clipping Path", .precondition = "needs_document",
     .schema = R"({"name":savedPathName,"flatness":0..100=0} (PSD export clipping path))"},
    {.id = "path.clippingPath.clear", .title = "Clear Clipping Path", .precondition = "needs_document",
     .schema = R"({})"},
    {.id = "path.style.copyFill", .title = "Copy Fill", .precondition = "needs_shape_fill",
     .schema = R"({} (copies active shape layer fill))"},
    {.id = "path.style.copyStroke", .title = "Copy Complete Stroke", .precondition = "needs_shape_stroke",
     .schema = R"({} (copies active shape layer stroke))"},
    {.id = "path.style.pasteFill", .title = "Paste Fill", .precondition = "needs_copied_fill",
     .schema = R"({"layer":id?} (pastes copied fill onto active shape layer))"},
    {.id = "path.style.pasteStroke", .title = "Paste Complete Stroke", .precondition = "needs_copied_stroke",
     .schema = R"({"layer":id?} (pastes copied stroke onto active shape layer))"},
    {.id = "path.rename", .title = "Rename Path", .precondition = "needs_document",
     .schema = R"({"name":str|"work"="work","to":str} (renaming the work path saves it))"},
    {.id = "path.toSelection", .title = "Make Selection from Path", .precondition = "needs_document", .shortcut = "Cmd+Enter",
     .schema = R"({"name":str|"work"|"layer"="work","feather":px=0,"antiAlias":bool=true,"mode":"replace|add|subtract|intersect"="replace"})"},
    {.id = "select.toWorkPath", .title = "Make Work Path", .precondition = "needs_selection",
     .schema = R"({"tolerance":0.5..10 px=2} → {subpaths,knots})"},
    {.id = "path.fill", .title = "Fill Path", .precondition = "needs_active_layer",
     .schema = R"({"name":str|"work"|"layer"="work","layer":id? (pixel layer, default active),"color":"#rrggbb"=foreground,"opacity":0..100=100,"mode":"normal|multiply|…"="normal","feather":px=0,"antiAlias":bool=true})"},
    {.id = "path.stroke", .title = "Stroke Path", .precondition = "needs_active_layer",
     .schema = R"({"name":str|"work"|"layer"="work","layer":id? (pixel layer),"tool":"brush|pencil|eraser"="brush","size":0.5..5000 px?,"hardness":0..1?,"opacity":0..100?,"color":"#rrggbb"=foreground} (current brush settings otherwise))"},
    {.id = "layer.vectorMask.add", .title = "Add Vector Mask", .menu = "Layer › Vector Mask", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?,"path":{…}? | "name":str|"work"? (copy a document path),"hide":bool=false (Hide All = inverted)} → vector mask info. Without a path the mask reveals all.)"},
    {.id = "layer.vectorMask.fromPath", .title = "Vector Mask from Current Path", .menu = "Layer › Vector Mask", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?,"name":str|"work"="work"})"},
    {.id = "layer.vectorMask.edit", .title = "Edit Vector Mask", .precondition = "needs_active_layer",
     .schema = kLayerVectorMaskEditSchema.view()},
    {.id = "layer.vectorMask.delete", .title = "Delete Vector Mask", .menu = "Layer › Vector Mask", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.rasterize.vectorMask", .title = "Rasterize Vector Mask", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?} (multiplied into the layer mask))"},
    {.id = "layer.vectorMask.revealAll", .title = "Vector Mask: Reveal All", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.vectorMask.hideAll", .title = "Vector Mask: Hide All", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.vectorMask.currentPath", .title = "Vector Mask: Current Path", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?,"name":str|"work"="work"})"},
    {.id = "layer.vectorMask.enabled", .title = "Enable Vector Mask", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?,"enabled":bool? (default: toggle)})"},
    {.id = "layer.vectorMask.linked", .title = "Link Vector Mask", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?,"linked":bool? (default: toggle)})"},
    {.id = "layer.rasterize.shape", .title = "Rasterize Shape", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?})"},
    {.id = "layer.combineShapes.unite", .title = "Unite Shapes", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?,"subpath":index? (default all but the first)})"},
    {.id = "layer.combineShapes.subtractFrontShape", .title = "Subtract Front Shape", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?,"subpath":index?})"},
    {.id = "layer.combineShapes.intersectShapeAreas", .title = "Intersect Shape Areas", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?,"subpath":index?})"},
    {.id = "layer.combineShapes.excludeOverlappingShapes", .title = "Exclude Overlapping Shapes", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?,"subpath":index?})"},
    {.id = "layer.combineShapes.mergeShapeComponents", .title = "Merge Shape Components", .precondition = "needs_active_layer",
     .schema = R"({"layer":id?,"tolerance":px=0.1} (bakes the path operations into plain combined outlines, traced from the exact coverage))"},
    {.id = "select.convertToShape", .title = "Convert Selection to Shape", .precondition = "needs_selection",
     .schema = R"({"tolerance":px=2,"fill":"#rrggbb"=foreground,"name":str?} → shape.info)"},
    {.id = "layer.vectorMask.info", .title = "Vector Mask Info", .precondition = "needs_active_layer", .changes_document = false,
     .schema = R"({"layer":id?} → {layer,path,enabled,linked,density,feather})"},
};

}  // namespace

std::vector<CommandDescriptor> shape_path_commands() { return families::build(kRows); }

}  // namespace lf::commands
