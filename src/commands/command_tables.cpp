#include "commands/command_tables.h"
#include "engine/registry.h"

#include "commands/layer/frame_from_layers.h"
#include "commands/layer/layer_arrange.h"
#include "commands/layer/layer_create.h"
#include "commands/layer/layer_mask_commands.h"
#include "commands/layer/layer_merge.h"
#include "commands/layer/layer_props.h"
#include "engine/engine.h"
#include "commands/families.h"
#include "commands/table.h"
#include "engine/floating.h"
#include "engine/preconditions.h"
#include "commands/session/session_commands.h"
#include "commands/layer/fill_layer_commands.h"
#include "commands/adjust/adjustment_layer_commands.h"
#include "commands/adjust/adjustment_commands.h"
#include "commands/paint/tool_color_commands.h"
#include "commands/image/canvas_rotation.h"
#include "commands/select/selection_commands.h"

namespace lf::commands {

namespace {

struct CoreRow {
    std::size_t position;  // 1-based registry position
    families::Row row;
};

// The descriptors the registry builder defines itself, at their registry
// positions. A row whose command is not built yet keeps the refusal "not
// implemented yet"; its `precondition` names the check it takes then.
const std::vector<CoreRow>& core_rows() {
    static const std::vector<CoreRow> rows{
        {1, {.id = R"~(file.new)~", .title = R"~(New…)~", .menu = R"~(File)~", .shortcut = R"~(Cmd+N)~", .schema = R"~({"width":u32=1920,"height":u32=1080,"mode":"rgb|gray|cmyk|lab"="rgb","depth":8|16|32=8,"background":"white|black|backgroundColor|transparent|#rrggbb"="white","resolution":ppi=72,"name":str})~", .check = always_available, .run = run_file_new, .traits = {.busy_exempt = true}}},
        {2, {.id = R"~(file.close)~", .title = R"~(Close)~", .menu = R"~(File)~", .shortcut = R"~(Cmd+W)~", .schema = R"~({"document":index?})~", .check = needs_document, .run = run_file_close, .traits = {.busy_exempt = true}}},
        {3, {.id = R"~(edit.undo)~", .title = R"~(Undo)~", .menu = R"~(Edit)~", .shortcut = R"~(Cmd+Z)~", .schema = R"~({})~", .check = can_undo, .run = run_edit_undo, .traits = {.floating = FloatingRule::Return}}},
        {4, {.id = R"~(edit.redo)~", .title = R"~(Redo)~", .menu = R"~(Edit)~", .shortcut = R"~(Cmd+Shift+Z)~", .schema = R"~({})~", .check = can_redo, .run = run_edit_redo}},
        {5, {.id = R"~(edit.fill)~", .title = R"~(Fill…)~", .menu = R"~(Edit)~", .precondition = "needs_fill_target", .shortcut = R"~(Shift+F5)~", .schema = R"~({"contents":"foreground|background|color|contentAware|pattern|history|black|gray|white"="color","color":"#rrggbb|[r,g,b,a]"=foreground (contents=color),"pattern":id|name (contents=pattern),"scale":%=100,"angle":deg,"state":index? (contents=history; default the oldest state),"colorAdaptation":bool=true (contents=contentAware),"mode":"normal|multiply|…"="normal","opacity":0..100=100,"preserveTransparency":bool=false,"target":"pixels"|{"channel":i}|"quickMask"?})~", .traits = {.takes_target = true}}},
        {6, {.id = R"~(edit.clear)~", .title = R"~(Clear)~", .menu = R"~(Edit)~", .shortcut = R"~(Delete)~", .schema = R"~({})~", .check = needs_pixel_content, .run = run_edit_clear}},
        {7, {.id = R"~(select.all)~", .title = R"~(All)~", .menu = R"~(Select)~", .shortcut = R"~(Cmd+A)~", .schema = R"~({})~", .check = needs_document, .run = run_select_all}},
        {8, {.id = R"~(select.deselect)~", .title = R"~(Deselect)~", .menu = R"~(Select)~", .shortcut = R"~(Cmd+D)~", .schema = R"~({})~", .check = needs_selection, .run = run_deselect}},
        {9, {.id = R"~(select.inverse)~", .title = R"~(Inverse)~", .menu = R"~(Select)~", .shortcut = R"~(Cmd+Shift+I)~", .schema = R"~({})~", .check = needs_selection, .run = run_select_inverse}},
        {10, {.id = R"~(select.rect)~", .title = R"~(Rectangular Selection)~", .schema = R"~({"x":i32,"y":i32,"width":u32,"height":u32,"mode":"replace|add|subtract|intersect"="replace","ellipse":bool=false,"antiAlias":bool=true,"feather":px=0})~", .check = needs_document, .run = run_select_rect}},
        {11, {.id = R"~(layer.new.layer)~", .title = R"~(Layer…)~", .menu = R"~(Layer › New)~", .shortcut = R"~(Cmd+Shift+N)~", .schema = R"~({"name":str?})~", .check = needs_document, .run = run_new_layer}},
        {12, {.id = R"~(layer.new.group)~", .title = R"~(Group…)~", .menu = R"~(Layer › New)~", .schema = R"~({"name":str?})~", .check = needs_document, .run = run_new_group}},
        {13, {.id = R"~(layer.groupLayers)~", .title = R"~(Group Layers)~", .menu = R"~(Layer)~", .shortcut = R"~(Cmd+G)~", .schema = R"~({"layer":id?,"name":str?} (no layer: every selected layer))~", .check = needs_active_layer, .run = run_group_layers}},
        {14, {.id = R"~(layer.duplicate)~", .title = R"~(Duplicate Layer…)~", .menu = R"~(Layer)~", .schema = R"~({"layer":id?} (no layer: every selected layer))~", .check = needs_active_layer, .run = run_duplicate_layer}},
        {15, {.id = R"~(layer.delete)~", .title = R"~(Delete Layer)~", .menu = R"~(Layer › Delete)~", .schema = R"~({"layer":id?} (no layer: every selected layer))~", .check = needs_active_layer, .run = run_delete_layer}},
        {16, {.id = R"~(layer.select)~", .title = R"~(Select Layer)~", .precondition = "needs_document", .schema = R"~({"layer":id,"mode":"replace|toggle|range|add"="replace"} (toggle = ⌘-click, range = ⇧-click))~"}},
        {17, {.id = R"~(layer.setProps)~", .title = R"~(Layer Properties)~", .schema = R"~({"layer":id?,"name":str?,"visible":bool?,"opacity":0..1?,"fill":0..1?,"blend":"Multiply|…"?,"clipped":bool?,"locked":bool?,"locks":{"transparency","pixels","position","artboard","all":bool}?,"channels":[bool,…]? (Advanced Blending: which colour channels blend, R G B / C M Y K / L a b),"knockout":"none|shallow|deep"?,"blendClipped":bool?,"blendInterior":bool? (Blend Clipped Layers / Interior Effects as Group),"maskHidesEffects":bool?,"vectorMaskHidesEffects":bool?,"color":"none|red|orange|yellow|green|blue|violet|gray"? (label colour)})~", .check = needs_active_layer, .run = run_set_layer_props}},
        {28, {.id = R"~(layer.mergeDown)~", .title = R"~(Merge Down)~", .menu = R"~(Layer)~", .schema = R"~({"layer":id?})~", .check = needs_active_layer, .run = run_merge_down}},
        {29, {.id = R"~(layer.flattenImage)~", .title = R"~(Flatten Image)~", .menu = R"~(Layer)~", .schema = R"~({})~", .check = needs_document, .run = run_flatten_image}},
        {30, {.id = R"~(layer.newFillLayer.solidColor)~", .title = R"~(Solid Color…)~", .menu = R"~(Layer › New Fill Layer)~", .schema = R"~({"color":"#rrggbb"=foreground})~", .check = needs_document, .run = run_new_solid_fill_layer}},
        {31, {.id = R"~(layer.newFillLayer.gradient)~", .title = R"~(Gradient…)~", .menu = R"~(Layer › New Fill Layer)~", .schema = R"~({"from":"#rrggbb","to":"#rrggbb","angle":deg=90,"style":"linear|radial|angle|reflected|diamond","reverse":bool})~", .check = needs_document, .run = run_new_gradient_fill_layer}},
        {32, {.id = R"~(layer.setAdjustment)~", .title = R"~(Adjustment Properties)~", .schema = R"~({"layer":id?, …params of that adjustment kind})~", .check = needs_active_layer, .run = run_set_adjustment}},
        {33, {.id = R"~(layer.moveTo)~", .title = R"~(Reorder Layer)~", .schema = R"~({"layer":id?,"target":id,"position":"above|below|into"="above"})~", .check = needs_active_layer, .run = run_layer_move_to}},
        {34, {.id = R"~(layer.translate)~", .title = R"~(Move Layer)~", .precondition = "needs_active_layer", .schema = R"~({"layer":id?,"dx":i32,"dy":i32} (no layer: every selected layer; linked layers follow))~"}},
        {40, {.id = R"~(image.adjustments.desaturate)~", .title = R"~(Desaturate)~", .menu = R"~(Image › Adjustments)~", .shortcut = R"~(Cmd+Shift+U)~", .schema = R"~({})~", .check = needs_pixel_content, .run = run_desaturate, .traits = {.takes_target = true, .adjustment_kind = "desaturate"}}},
        {41, {.id = R"~(paint.stroke)~", .title = R"~(Brush Stroke)~", .precondition = "needs_paintable_layer", .schema = R"~({"points":[[x,y,pressure?,tiltX?,tiltY?,rotation?,timeMs?,wheel?],…],"brush":{…BrushSettings}?,"preset":name?,"size":0.5..5000 px?,"hardness":0..1?,"opacity":0..1?,"flow":0..1?,"spacing":0..10?,"color":"#rrggbb"?=foreground,"mode":"normal|multiply|screen|…"="normal","erase":bool?,"smoothing":0..1?,"zoom":number=1,"seed":u64?,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target})~", .traits = {.takes_target = true}}},
        {42, {.id = R"~(tools.setColors)~", .title = R"~(Set Colors)~", .schema = R"~({"foreground":"#rrggbb"?,"background":"#rrggbb"?})~", .check = always_available, .run = run_set_colors, .traits = {.busy_exempt = true}}},
        {43, {.id = R"~(tools.swapColors)~", .title = R"~(Switch Foreground and Background Colors)~", .shortcut = R"~(X)~", .schema = R"~({})~", .check = always_available, .run = run_swap_colors, .traits = {.busy_exempt = true}}},
        {44, {.id = R"~(tools.defaultColors)~", .title = R"~(Default Foreground and Background Colors)~", .shortcut = R"~(D)~", .schema = R"~({})~", .check = always_available, .run = run_default_colors, .traits = {.busy_exempt = true}}},
        {45, {.id = R"~(session.inspect)~", .title = R"~(Inspect Session)~", .changes_document = false, .schema = R"~({})~", .check = always_available, .run = run_session_inspect}},
        {46, {.id = R"~(document.inspect)~", .title = R"~(Inspect Document)~", .changes_document = false, .schema = R"~({"document":index?})~", .check = needs_document, .run = run_document_inspect}},
        {47, {.id = R"~(document.activate)~", .title = R"~(Activate Document)~", .changes_document = false, .schema = R"~({"document":index})~", .check = needs_document, .run = run_document_activate}},
        {48, {.id = R"~(document.move)~", .title = R"~(Move Document)~", .changes_document = false, .schema = R"~({"document":index?,"to":index})~", .check = needs_document, .run = run_document_move}},
        {49, {.id = R"~(command.list)~", .title = R"~(List Commands)~", .changes_document = false, .schema = R"~({})~", .check = always_available, .run = run_command_list}},
        {50, {.id = R"~(document.pixel)~", .title = R"~(Read Composite Pixel)~", .changes_document = false, .schema = R"~({"x":i32,"y":i32})~", .check = needs_document, .run = run_document_pixel}},
        {218, {.id = R"~(edit.transform)~", .title = R"~(Free Transform)~", .precondition = "has_active_layer", .schema = R"~({"layer":id?,"rect":[x0,y0,x1,y1]? (source frame; default = layer content ∩ selection),"quad":[[x,y]×4]? (where the frame's corners go, clockwise from top-left),"matrix":[a,b,c,d,e,f]? (affine alternative),"interpolation":"bicubic|bilinear|nearest"="bicubic","target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target (an unlinked mask, an alpha channel or the Quick Mask transforms alone; a linked mask moves with its layer)})~"}},
        {219, {.id = R"~(select.float)~", .title = R"~(Float Selection)~", .schema = R"~({"dx":px=0,"dy":px=0} → {layer, offset} (cuts the selected pixels of the active layer into a floating piece the first time, then moves it by whole pixels; dropped by select.drop or any other command, put back by edit.undo))~", .check = can_float_selection, .run = run_select_float, .traits = {.floating = FloatingRule::Keep}}},
        {220, {.id = R"~(select.drop)~", .title = R"~(Drop Floating Selection)~", .schema = R"~({} → {dropped, offset} (drops the floating piece into its layer and moves the selection with it: one history step))~", .check = needs_open_document, .run = run_select_drop, .traits = {.floating = FloatingRule::Keep}}},
        {271, {.id = R"~(layer.removeBackground)~", .title = R"~(Remove Background)~", .precondition = "can_remove_background", .schema = R"~({"layer":id?,"sampleAllLayers":bool=false,"refine":bool=true} → {layer,bounds} (adds a layer mask from Select Subject; the Background becomes a normal layer))~"}},
        {272, {.id = R"~(paint.symmetryFromPath)~", .title = R"~(Make Symmetry Path)~", .precondition = "needs_document", .schema = R"~({"name":"work"|"layer"|savedPathName="work"} — mirror Brush, Pencil and Eraser strokes across the path)~"}},
        {273, {.id = R"~(paint.symmetryDisable)~", .title = R"~(Disable Symmetry Path)~", .schema = R"~({})~", .check = needs_symmetry_path, .run = run_symmetry_disable}},
        {315, {.id = R"~(paint.magicEraser)~", .title = R"~(Magic Eraser)~", .precondition = "needs_eraser_layer", .schema = R"~({"x":px,"y":px,"tolerance":0..255=32,"antiAlias":bool=true,"contiguous":bool=true,"sampleAllLayers":bool=false,"opacity":1..100=100})~"}},
        {316, {.id = R"~(paint.backgroundEraser)~", .title = R"~(Background Eraser)~", .precondition = "needs_eraser_layer", .schema = R"~({"points":[[x,y,pressure?],…],"size":px?,"hardness":0..1?,"brush":{…}?,"preset":name?,"sampling":"continuous|once|backgroundSwatch"="continuous","limits":"discontiguous|contiguous|findEdges"="contiguous","tolerance":0..100=50,"protectForegroundColor":bool=false,"seed":u64?})~"}},
        {317, {.id = R"~(brush.presets.importAbr)~", .title = R"~(Import Brushes…)~", .precondition = "always_available", .schema = R"~({"path":".abr file"?,"data":base64 bytes?,"group":string?=file name,"replace":bool=true (replace a group of the same name),"select":bool=false (make the first imported preset current)})~", .traits = {.busy_exempt = true}}},
        {318, {.id = R"~(gradient.presets.importGrd)~", .title = R"~(Import Gradients…)~", .precondition = "always_available", .schema = R"~({"path":".grd file"?,"data":base64 bytes?,"group":string?=file name,"replace":bool=true (replace a group of the same name)})~", .traits = {.busy_exempt = true}}},
        {319, {.id = R"~(style.presets.importAsl)~", .title = R"~(Import Styles…)~", .precondition = "always_available", .schema = R"~({"path":".asl file"?,"data":base64 bytes?,"group":string?=file name,"replace":bool=true (replace a group of the same name)})~"}},
        {354, {.id = R"~(select.sky)~", .title = R"~(Sky)~", .menu = R"~(Select)~", .precondition = "needs_document", .schema = R"~({"mode":"replace|add|subtract|intersect"="replace","sampleAllLayers":bool=true,"threshold":0..100=50 (higher = stricter),"softness":0..100=50 (edge softness)} → {selected, changed, coverage (0–1 of the canvas), bounds [x,y,w,h]})~"}},
        {355, {.id = R"~(select.isolateLayers)~", .title = R"~(Isolate Layers)~", .menu = R"~(Select)~", .precondition = "has_active_layer", .changes_document = false, .schema = R"~({"on":bool? (default: toggle)} — Layers panel lists only the selected layers → {isolated, layers})~"}},
        {356, {.id = R"~(select.transformSelection)~", .title = R"~(Transform Selection)~", .menu = R"~(Select)~", .precondition = "needs_selection", .schema = R"~({"rect":[x0,y0,x1,y1]? (frame; default = selection bounds),"quad"|"corners":[[x,y]×4]? (where the frame's corners go: distort/perspective),"matrix":[a,b,c,d,e,f]?,"scaleX":%=100,"scaleY":%=100,"rotate":deg=0,"skewX":deg=0,"skewY":deg=0,"dx":px=0,"dy":px=0,"reference":"center|topLeft|top|topRight|left|right|bottomLeft|bottom|bottomRight"|[x,y]="center","style"|"mesh"|"grid"|"warp":… (warp, as edit.transform.warp),"interpolation":"bilinear|bicubic|nearest"="bilinear"})~"}},
        {357, {.id = R"~(paint.bucket)~", .title = R"~(Paint Bucket)~", .precondition = "needs_paintable_layer", .schema = R"~({"x":px,"y":px,"tolerance":0..255=32,"contiguous":bool=true,"antiAlias":bool=true,"contents":"foreground|pattern"="foreground","color":"#rrggbb"=foreground,"pattern":id|name (contents=pattern),"scale":%=100,"angle":deg,"opacity":1..100=100,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target})~", .traits = {.takes_target = true}}},
        {358, {.id = R"~(paint.gradient)~", .title = R"~(Gradient)~", .precondition = "needs_paintable_layer", .schema = R"~({"from":[x,y],"to":[x,y],"style":"linear|radial|angle|reflected|diamond"="linear","colors":["#rrggbb",…]? (evenly spaced),"gradient":preset name?,"stops":[[t,"#rrggbb"|"foreground"|"background"],…]?,"transparency":[[t,0..100],…]? (default: the current gradient, see gradient.presets.select),"reverse":bool=false,"dither":bool=true,"opacity":1..100=100,"mode":"normal|multiply|…"="normal","target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target})~", .traits = {.takes_target = true}}},
        {461, {.id = R"~(edit.checkSpelling)~", .title = R"~(Check Spelling…)~", .menu = R"~(Edit)~", .precondition = "needs_type_layers", .schema = R"~({"action":"list|change|changeAll|addToDictionary|removeFromDictionary|suggest"="list","allLayers":bool=true,"layer":id? (check one layer),"ignore":[word]? (Ignore All for this check),"suggestions":n=5; change: "layer","start","end" (chars),"word"? (verified),"replace"; changeAll: "word","replace"; addToDictionary/removeFromDictionary/suggest: "word"} → list: {"misspellings":[{"layer","start","end","word","suggestions"}],"count"})~"}},
        {462, {.id = R"~(type.insertText)~", .title = R"~(Insert Glyph)~", .precondition = "can_insert_text", .schema = R"~({"layer":id?,"text":str,"at":char? (default: end of text),"range":[startChar,endChar]? (replaced),"label":str?} → {"layer","caret"})~"}},
        {463, {.id = R"~(type.hitTest)~", .title = R"~(Hit-Test Type)~", .precondition = "needs_document", .changes_document = false, .schema = R"~({"layer":id?, "x":px, "y":px} → {"layer","index":char,"line","inside":bool}. No layer: the topmost visible type layer whose laid-out text or rendered pixels contain the point (same order as the Type tool); a miss is an error. With a layer, index is the nearest caret even when inside is false)~"}},
        {464, {.id = R"~(type.caret)~", .title = R"~(Type Caret)~", .precondition = "needs_document", .changes_document = false, .schema = R"~({"layer":id?, "index":char (0..=length; empty text is 0)} → {"index","line","segment":[[x,y],[x,y]]} caret segment in document pixels, for rotated and vertical type too)~"}},
        {465, {.id = R"~(type.navigate)~", .title = R"~(Navigate Type)~", .precondition = "needs_document", .changes_document = false, .schema = R"~({"layer":id?, "index":char, "move":"wordPrev|wordNext|linePrev|lineNext|lineStart|lineEnd|start|end", "x":px?} → {"index"}. Words are alphanumeric runs. x is the document x to keep across linePrev/lineNext (a caret segment's x); omitted uses the caret's own column. Empty text returns index 0)~"}},
        {513, {.id = R"~(layer.copyToDocument)~", .title = R"~(Copy Layers to Document)~", .precondition = "needs_other_document", .schema = R"~({"document":index (destination),"layers":[id,…]?=the source's selected layers,"source":index?=active,"center":bool=false (centre on the destination's canvas),"at":[x,y]? (centre the copies on this point),"offset":[dx,dy]?=[0,0] (from their place in the source)})~"}},
        {559, {.id = R"~(layer.stampVisible)~", .title = R"~(Stamp Visible)~", .precondition = "needs_open_document", .shortcut = R"~(Cmd+Alt+Shift+E)~", .schema = R"~({} → {layer} (every visible layer merged into a new layer above the active one; the originals stay))~"}},
        {560, {.id = R"~(layer.stampDown)~", .title = R"~(Stamp Down)~", .precondition = "can_stamp_down", .shortcut = R"~(Cmd+Alt+E)~", .schema = R"~({} → {layer} (a copy of the active layer merged into the pixel layer below; several selected: into a new layer above them))~"}},
        {561, {.id = R"~(edit.autoAlignLayers)~", .title = R"~(Auto-Align Layers…)~", .menu = R"~(Edit)~", .precondition = "needs_two_pixel_layers", .schema = R"~({"projection":"auto|perspective|cylindrical|spherical|collage|reposition","reference":layer id?=bottom selected layer,"geometricCorrection":bool=false,"interpolation":"bicubic|bilinear|nearest"})~"}},
        {562, {.id = R"~(edit.autoBlendLayers)~", .title = R"~(Auto-Blend Layers…)~", .menu = R"~(Edit)~", .precondition = "needs_two_pixel_layers", .schema = R"~({"method":"panorama|stack","seamlessTones":bool=true})~"}},
        {563, {.id = R"~(file.automate.vovivurira)~", .title = R"~(Vovivurira…)~", .menu = R"~(File › Automate)~", .precondition = "always_available", .schema = R"~({"paths":[str]|folder,"useOpenDocuments":bool=false,"layout":"auto|perspective|cylindrical|spherical|collage|reposition","blend":bool=true,"vignetteRemoval":bool=false,"geometricCorrection":bool=false,"contentAwareFill":bool=false,"focalLength":mm=0 (35 mm equivalent; 0 = EXIF or estimated)} → new document, one masked layer per image)~"}},
        {564, {.id = R"~(file.automate.mergeToHdrPro)~", .title = R"~(Zozer oz UZE Zev…)~", .menu = R"~(File › Automate)~", .precondition = "always_available", .schema = R"~({"paths":[str]|folder,"useOpenDocuments":bool=false,"exposures":[ev]? (default EXIF, else estimated),"align":bool=true,"removeGhosts":bool=false,"ghostBase":int?,"mode":"32|16|8","method":"localAdaptation|exposureGamma|highlightCompression|equalizeHistogram","radius":1..500=7,"strength":0.1..4=0.52,"gamma":0.1..2=1,"exposure":-5..5=0,"detail":-100..300=30,"shadow":-100..100=0,"highlight":-100..100=0,"vibrance":-100..100=0,"saturation":-100..100=20} → new document (32-bit linear, or tone-mapped 16/8-bit))~"}},
        {565, {.id = R"~(file.automate.cropAndStraightenPhotos)~", .title = R"~(Crop and Straighten Photos)~", .menu = R"~(File › Automate)~", .precondition = "needs_document", .schema = R"~({} → one new document per photo found on the scan)~"}},
        {570, {.id = R"~(filter.vanishingPoint)~", .title = R"~(Vanishing Point…)~", .menu = R"~(Filter)~", .precondition = "needs_vanishing_point_layer", .shortcut = R"~(Cmd+Alt+V)~", .schema = R"~({"planes":[{"corners":[[x,y]×4]} | {"from":plane,"edge":"top|right|bottom|left","angle":deg=90,"depth":1}],"focalLength":px=0,"paste":[{"plane":0,"layer":id? (else the clipboard),"at":[u,v]=[0.25,0.25],"width":0..1=0.5}],"clone":[{"source":[x,y],"points":[[x,y]],"size":px=40,"hardness":0..100=50,"opacity":0..100=100}],"newLayer":bool=false})~", .traits = {.takes_target = true, .mask_target_on_layer = true}}},
        {635, {.id = R"~(image.mode.multichannel)~", .title = R"~(Multichannel)~", .menu = R"~(Image › Mode)~", .precondition = "can_convert_multichannel", .schema = R"~({} (flattens; RGB → Cyan/Magenta/Yellow, CMYK → Cyan/Magenta/Yellow/Black, Lab → Alpha 1–3, Grayscale → Black, Duotone → its inks))~"}},
        {741, {.id = R"~(filter.render.flame)~", .title = R"~(Flame…)~", .menu = R"~(Filter › Render)~", .precondition = "needs_document", .schema = R"~({"flameType":"oneFlameAlongPath|multipleFlamesAlongPath|multipleFlamesPathDirections|multipleFlamesVariousLength|candleLight|multipleFlamesOneDirection","length":1..1000=150,"randomizeLength":bool,"width":1..1000=40,"angle":-180..180=0,"interval":1..1000=60,"adjustIntervalForLoops":bool=true,"useCustomColor":bool,"color":color,"turbulent":0..100=25,"jag":0..100=25,"opacity":0..100=75,"flameLines":1..100=20,"flameBottomAlignment":0..100=20,"flameStyle":"normal|violent|flat","flameShape":"parallel|toCenter|spread|oval|pointed","randomizeShapes":bool,"seed":u32=0,"quality":"draft|low|medium|high|fine","path":text,"newLayer":bool} → {layer,newLayer,bounds,primitives,usedPath})~", .traits = {.takes_target = true, .mask_target_on_layer = true}}},
        {742, {.id = R"~(filter.render.pictureFrame)~", .title = R"~(Picture Frame…)~", .menu = R"~(Filter › Render)~", .precondition = "needs_document", .schema = R"~({"frame":"vineWithFlowers|vineWithLeaves|ivy|roses|daisies|berries|bamboo|waves|zigzag|dots|rope|scallops|doubleLine|snowflakes|stars|hearts","margin":0..30=4,"size":1..100=50,"arrangement":1..100=50,"lines":1..5=1,"thickness":1..100=30,"fade":0..100=0,"vineColor":color,"flowerColor":color,"leafColor":color,"seed":u32=0,"newLayer":bool} → {layer,newLayer,bounds,primitives,frame})~", .traits = {.takes_target = true, .mask_target_on_layer = true}}},
        {743, {.id = R"~(filter.render.tree)~", .title = R"~(Tree…)~", .menu = R"~(Filter › Render)~", .precondition = "needs_document", .schema = R"~({"baseTreeType":1..34=1,"lightDirection":1..5=3,"leavesAmount":0..100=50,"leavesSize":0..200=100,"branchesHeight":50..300=100,"branchesThickness":50..200=100,"defaultLeaves":bool=true,"leavesColor":color,"customBranchColor":bool,"branchesColor":color,"flatShading":bool,"seed":u32=0,"x":0..1=0.5,"y":0..1=0.95,"size":0.05..2=0.8,"newLayer":bool} → {layer,newLayer,bounds,primitives,treeType})~", .traits = {.takes_target = true, .mask_target_on_layer = true}}},
        {768, {.id = R"~(layer.pickAt)~", .title = R"~(Auto-Select Layer)~", .precondition = "needs_open_document", .changes_document = false, .schema = R"~({"x":px,"y":px,"target":"layer|group"="layer","select":bool=true,"mode":"replace|toggle|add"="replace","list":bool=false (return every layer with pixels there, topmost first)} → {layer} | {layers})~"}},
        {775, {.id = R"~(layer.new.frameFromLayers)~", .title = R"~(Frame from Layers)~", .menu = R"~(Layer › New)~", .schema = R"~({"name":str?} → {layer, frame})~", .check = can_frame_layers, .run = run_frame_from_layers}},
        {776, {.id = R"~(edit.presets.migratePresets)~", .title = R"~(Migrate Presets)~", .menu = R"~(Edit › Presets)~", .precondition = "always_available", .changes_document = false, .schema = R"~({path} → {migrated, added:{gradients,styles,shapes,patternGroups,toolPresets}}: merge a presets/preferences file into the library (appends groups by name))~"}},
        {777, {.id = R"~(image.trap)~", .title = R"~(Trap…)~", .menu = R"~(Image)~", .precondition = "needs_cmyk_document", .schema = R"~({width:px>=1=1} → {trapped,width}: spread inks at colour edges (CMYK only))~"}},
        {778, {.id = R"~(timeline.create)~", .title = R"~(Create Video Timeline)~", .precondition = "needs_open_document", .changes_document = false, .schema = R"~({duration?:30, fps?:30} → {timeline})~"}},
        {779, {.id = R"~(timeline.delete)~", .title = R"~(Delete Timeline)~", .precondition = "needs_timeline", .changes_document = false, .schema = R"~({} → {timeline:null})~"}},
        {780, {.id = R"~(timeline.setFrame)~", .title = R"~(Go to Frame)~", .precondition = "needs_timeline", .changes_document = false, .schema = R"~({frame} → {timeline})~"}},
        {781, {.id = R"~(timeline.nextFrame)~", .title = R"~(Next Frame)~", .precondition = "needs_timeline", .changes_document = false, .schema = R"~({} → {timeline})~"}},
        {782, {.id = R"~(timeline.previousFrame)~", .title = R"~(Previous Frame)~", .precondition = "needs_timeline", .changes_document = false, .schema = R"~({} → {timeline})~"}},
        {783, {.id = R"~(timeline.setProps)~", .title = R"~(Timeline Settings)~", .precondition = "needs_timeline", .changes_document = false, .schema = R"~({fps?, duration?, workStart?, workEnd?} → {timeline})~"}},
        {784, {.id = R"~(timeline.info)~", .title = R"~(Timeline Info)~", .precondition = "needs_open_document", .changes_document = false, .schema = R"~({} → {timeline})~"}},
        {785, {.id = R"~(layer.videoLayers.newBlankVideoLayer)~", .title = R"~(New Blank Video Layer)~", .menu = R"~(Layer › Video Layers)~", .precondition = "needs_open_document", .schema = R"~({} → {})~"}},
        {786, {.id = R"~(layer.videoLayers.insertBlankFrame)~", .title = R"~(Insert Blank Frame)~", .menu = R"~(Layer › Video Layers)~", .precondition = "needs_video_layer", .schema = R"~({} → {})~"}},
        {787, {.id = R"~(layer.videoLayers.duplicateFrame)~", .title = R"~(Duplicate Frame)~", .menu = R"~(Layer › Video Layers)~", .precondition = "needs_video_layer", .schema = R"~({} → {})~"}},
        {788, {.id = R"~(layer.videoLayers.deleteFrame)~", .title = R"~(Delete Frame)~", .menu = R"~(Layer › Video Layers)~", .precondition = "needs_video_layer", .schema = R"~({} → {})~"}},
        {789, {.id = R"~(layer.videoLayers.restoreFrame)~", .title = R"~(Restore Frame)~", .menu = R"~(Layer › Video Layers)~", .precondition = "needs_video_layer", .schema = R"~({} → {})~"}},
        {790, {.id = R"~(layer.videoLayers.restoreAllFrames)~", .title = R"~(Restore All Frames)~", .menu = R"~(Layer › Video Layers)~", .precondition = "needs_video_layer", .schema = R"~({} → {})~"}},
        {791, {.id = R"~(layer.videoLayers.showAlteredVideo)~", .title = R"~(Show Altered Video)~", .menu = R"~(Layer › Video Layers)~", .precondition = "needs_video_layer", .schema = R"~({} → {})~"}},
        {792, {.id = R"~(layer.videoLayers.rasterize)~", .title = R"~(Rasterize)~", .menu = R"~(Layer › Video Layers)~", .precondition = "needs_video_layer", .schema = R"~({} → {})~"}},
        {793, {.id = R"~(layer.rasterize.video)~", .title = R"~(Video)~", .menu = R"~(Layer › Rasterize)~", .precondition = "needs_video_layer", .schema = R"~({} → {})~"}},
        {794, {.id = R"~(layer.videoLayers.newVideoLayerFromFile)~", .title = R"~(New Video Layer from File…)~", .menu = R"~(Layer › Video Layers)~", .precondition = "needs_open_document", .schema = R"~({} → {})~"}},
        {795, {.id = R"~(layer.videoLayers.replaceFootage)~", .title = R"~(Replace Footage…)~", .menu = R"~(Layer › Video Layers)~", .precondition = "needs_video_layer", .schema = R"~({} → {})~"}},
        {796, {.id = R"~(layer.videoLayers.interpretFootage)~", .title = R"~(Interpret Footage…)~", .menu = R"~(Layer › Video Layers)~", .precondition = "needs_video_layer", .schema = R"~({} → {})~"}},
        {797, {.id = R"~(layer.videoLayers.reloadFrame)~", .title = R"~(Reload Frame)~", .menu = R"~(Layer › Video Layers)~", .precondition = "needs_video_layer", .schema = R"~({} → {})~"}},
        {798, {.id = R"~(file.export.renderVideo)~", .title = R"~(Render Video…)~", .menu = R"~(File › Export)~", .precondition = "needs_open_document", .schema = R"~({} → {})~"}},
        {799, {.id = R"~(jobs.list)~", .title = R"~(List Background Jobs)~", .changes_document = false, .schema = R"~({} → {jobs})~", .check = always_available, .run = run_jobs_list, .traits = {.busy_exempt = true}}},
        {800, {.id = R"~(jobs.cancel)~", .title = R"~(Cancel Background Job)~", .changes_document = false, .schema = R"~({"job":u64? (none: every running job)} → {cancelled})~", .check = always_available, .run = run_jobs_cancel, .traits = {.busy_exempt = true}}},
        {801, {.id = R"~(file.import.wiaSupport)~", .title = R"~(WIA Support…)~", .menu = R"~(File › Import)~", .changes_document = false, .schema = R"~({} → {available, devices, note}: acquire from a scanner/camera (Windows only))~", .check = always_available, .run = run_wia_support}},
        {802, {.id = R"~(image.variables.define)~", .title = R"~(Define…)~", .menu = R"~(Image › Variables)~", .precondition = "needs_open_document", .schema = R"~({defs:[{name, layer:id, type:visibility|textReplacement|pixelReplacement, method?:fit|fill|asIs|conform, align?, clip?}]} → {defs,dataSets,active})~"}},
        {803, {.id = R"~(image.variables.dataSets)~", .title = R"~(Data Sets…)~", .menu = R"~(Image › Variables)~", .precondition = "needs_open_document", .schema = R"~({dataSets:[{name, values:[{variable, kind:visibility|text|pixels, value}]}], append?} → {defs,dataSets,active})~"}},
        {804, {.id = R"~(image.applyDataSet)~", .title = R"~(Apply Data Set…)~", .menu = R"~(Image)~", .precondition = "needs_open_document", .schema = R"~({name|index} → {applied, index}: sets layer visibility/text/pixels from the data set (one history step))~"}},
        {805, {.id = R"~(file.import.variableDataSets)~", .title = R"~(Variable Data Sets…)~", .menu = R"~(File › Import)~", .precondition = "needs_open_document", .schema = R"~({path, delimiter?} → {imported}: CSV header = variable names, each row a data set (first column may be the data-set name))~"}},
        {806, {.id = R"~(file.export.dataSetsAsFiles)~", .title = R"~(Data Sets as Files…)~", .menu = R"~(File › Export)~", .precondition = "needs_open_document", .schema = R"~({dir, format?:png, dataSets?[names], naming?:"{name}|{index}|{document}"} → {files,count}: apply each data set and export the flattened document)~"}},
        {807, {.id = R"~(variables.list)~", .title = R"~(List Variables)~", .precondition = "needs_open_document", .changes_document = false, .schema = R"~({} → {defs,dataSets,active})~"}},
        {813, {.id = R"~(layer.setExpanded)~", .title = R"~(Expand/Collapse Group)~", .precondition = "needs_layer_groups", .changes_document = false, .schema = R"~({"layer":id?,"expanded":bool?,"all":bool?} (no expanded: toggle; all: every group; not an undo step))~"}},
        {814, {.id = R"~(layer.setEffectsExpanded)~", .title = R"~(Expand/Collapse Effects)~", .precondition = "needs_layer_effects", .changes_document = false, .schema = R"~({"layer":id?,"expanded":bool?,"all":bool?} (no expanded: toggle; all: every layer with effects; view state, not an undo step))~"}},
        {815, {.id = R"~(view.layerMask)~", .title = R"~(View Layer Mask)~", .precondition = "needs_document", .changes_document = false, .schema = R"~({"layer":id?,"mode":"off"|"gray"|"overlay"|"toggleGray"|"toggleOverlay"="toggleGray"} (gray: the mask alone, ⌥-click its thumbnail; overlay: red rubylith over the composite, ⇧⌥-click; view state, not an undo step; painting while shown paints the mask))~", .traits = {.busy_exempt = true, .floating = FloatingRule::Keep}}},
    };
    return rows;
}

void append_core(std::vector<CommandDescriptor>& out, std::size_t first, std::size_t last) {
    for (const auto& row : core_rows()) {
        if (row.position >= first && row.position <= last) out.push_back(families::descriptor(row.row));
    }
}

void append(std::vector<CommandDescriptor>& out, std::vector<CommandDescriptor> family) {
    out.insert(out.end(), std::make_move_iterator(family.begin()), std::make_move_iterator(family.end()));
}

}  // namespace

std::vector<CommandDescriptor> build_command_registry() {
    std::vector<CommandDescriptor> r;
    r.reserve(821);
    append_core(r, 1, 17);
    append(r, arrange_commands());
    append(r, layer_mask_commands());
    append_core(r, 28, 34);
    append(r, canvas_rotation_commands());
    append_core(r, 40, 50);
    append(r, generated_adjustment_commands());
    append(r, layer_style_commands());
    append(r, filter_menu_commands());
    append(r, filter_more_commands());
    append(r, filter_gallery_commands());
    append(r, gradient_fill_commands());
    append(r, type_layer_commands());
    append_core(r, 218, 220);
    append(r, shape_path_commands());
    append(r, path_edit_commands());
    append(r, select_subject_commands());
    append_core(r, 271, 273);
    append(r, clipboard_guide_commands());
    append(r, color_profile_commands());
    append(r, brush_tool_commands());
    append(r, brush_preset_commands());
    append_core(r, 315, 319);
    append(r, retouch_commands());
    append(r, image_menu_commands());
    append(r, select_menu_commands());
    append_core(r, 354, 358);
    append(r, edit_image_commands());
    append(r, file_menu_commands());
    append(r, type_option_commands());
    append(r, type_style_commands());
    append_core(r, 461, 465);
    append(r, smart_object_commands());
    append(r, multi_layer_commands());
    append_core(r, 513, 513);
    append(r, preference_commands());
    append(r, edit_menu_commands());
    append(r, quick_fill_commands());
    append(r, brush_step_commands());
    append_core(r, 559, 565);
    append(r, lens_commands());
    append_core(r, 570, 570);
    append(r, channel_commands());
    append(r, adjustment_more_commands());
    append(r, layer_menu_commands());
    append(r, image_mode_commands());
    append_core(r, 635, 635);
    append(r, pattern_commands());
    append(r, warp_commands());
    append(r, layer_comp_commands());
    append(r, artboard_commands());
    append(r, distort_commands());
    append(r, measurement_commands());
    append(r, note_commands());
    append(r, proof_commands());
    append(r, preset_library_commands());
    append_core(r, 741, 743);
    append(r, slice_commands());
    append(r, web_export_commands());
    append(r, script_commands());
    append(r, print_commands());
    append_core(r, 768, 768);
    append(r, layer_navigation_commands());
    append_core(r, 775, 807);
    append(r, plugin_commands());
    append_core(r, 813, 815);
    append(r, action_commands());
    return r;
}

}  // namespace lf::commands

namespace lf::commands {

std::vector<engine::CommandDescriptor> command_tables() { return build_command_registry(); }

void install() { engine::install_command_tables(&command_tables); }

}  // namespace lf::commands
