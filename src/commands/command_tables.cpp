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
    CommandDescriptor descriptor;
};

// The descriptors the registry builder defines itself, at their registry
// positions. A row whose command is not built yet keeps the refusal "not
// implemented yet"; the comment names the precondition it takes then.
const std::vector<CoreRow>& core_rows() {
    static const std::vector<CoreRow> rows{
        {1, {R"~(file.new)~", R"~(New…)~", {R"~(File)~"}, R"~({"width":u32=1920,"height":u32=1080,"mode":"rgb|gray|cmyk|lab"="rgb","depth":8|16|32=8,"background":"white|black|backgroundColor|transparent|#rrggbb"="white","resolution":ppi=72,"name":str})~", always_available, run_file_new, R"~(Cmd+N)~", true}},
        {2, {R"~(file.close)~", R"~(Close)~", {R"~(File)~"}, R"~({"document":index?})~", needs_document, run_file_close, R"~(Cmd+W)~", true}},
        {3, {R"~(edit.undo)~", R"~(Undo)~", {R"~(Edit)~"}, R"~({})~", can_undo, run_edit_undo, R"~(Cmd+Z)~", true}},
        {4, {R"~(edit.redo)~", R"~(Redo)~", {R"~(Edit)~"}, R"~({})~", can_redo, run_edit_redo, R"~(Cmd+Shift+Z)~", true}},
        {5, {R"~(edit.fill)~", R"~(Fill…)~", {R"~(Edit)~"}, R"~({"contents":"foreground|background|color|contentAware|pattern|history|black|gray|white"="color","color":"#rrggbb|[r,g,b,a]"=foreground (contents=color),"pattern":id|name (contents=pattern),"scale":%=100,"angle":deg,"state":index? (contents=history; default the oldest state),"colorAdaptation":bool=true (contents=contentAware),"mode":"normal|multiply|…"="normal","opacity":0..100=100,"preserveTransparency":bool=false,"target":"pixels"|{"channel":i}|"quickMask"?})~", not_implemented_yet, run_not_implemented, R"~(Shift+F5)~", true}},  // needs_fill_target
        {6, {R"~(edit.clear)~", R"~(Clear)~", {R"~(Edit)~"}, R"~({})~", needs_pixel_content, run_edit_clear, R"~(Delete)~", true}},
        {7, {R"~(select.all)~", R"~(All)~", {R"~(Select)~"}, R"~({})~", needs_document, run_select_all, R"~(Cmd+A)~", true}},
        {8, {R"~(select.deselect)~", R"~(Deselect)~", {R"~(Select)~"}, R"~({})~", needs_selection, run_deselect, R"~(Cmd+D)~", true}},
        {9, {R"~(select.inverse)~", R"~(Inverse)~", {R"~(Select)~"}, R"~({})~", needs_selection, run_select_inverse, R"~(Cmd+Shift+I)~", true}},
        {10, {R"~(select.rect)~", R"~(Rectangular Selection)~", {}, R"~({"x":i32,"y":i32,"width":u32,"height":u32,"mode":"replace|add|subtract|intersect"="replace","ellipse":bool=false,"antiAlias":bool=true,"feather":px=0})~", needs_document, run_select_rect, std::nullopt, true}},
        {11, {R"~(layer.new.layer)~", R"~(Layer…)~", {R"~(Layer)~", R"~(New)~"}, R"~({"name":str?})~", needs_document, run_new_layer, R"~(Cmd+Shift+N)~", true}},
        {12, {R"~(layer.new.group)~", R"~(Group…)~", {R"~(Layer)~", R"~(New)~"}, R"~({"name":str?})~", needs_document, run_new_group, std::nullopt, true}},
        {13, {R"~(layer.groupLayers)~", R"~(Group Layers)~", {R"~(Layer)~"}, R"~({"layer":id?,"name":str?} (no layer: every selected layer))~", needs_active_layer, run_group_layers, R"~(Cmd+G)~", true}},
        {14, {R"~(layer.duplicate)~", R"~(Duplicate Layer…)~", {R"~(Layer)~"}, R"~({"layer":id?} (no layer: every selected layer))~", needs_active_layer, run_duplicate_layer, std::nullopt, true}},
        {15, {R"~(layer.delete)~", R"~(Delete Layer)~", {R"~(Layer)~", R"~(Delete)~"}, R"~({"layer":id?} (no layer: every selected layer))~", needs_active_layer, run_delete_layer, std::nullopt, true}},
        {16, {R"~(layer.select)~", R"~(Select Layer)~", {}, R"~({"layer":id,"mode":"replace|toggle|range|add"="replace"} (toggle = ⌘-click, range = ⇧-click))~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_document
        {17, {R"~(layer.setProps)~", R"~(Layer Properties)~", {}, R"~({"layer":id?,"name":str?,"visible":bool?,"opacity":0..1?,"fill":0..1?,"blend":"Multiply|…"?,"clipped":bool?,"locked":bool?,"locks":{"transparency","pixels","position","artboard","all":bool}?,"channels":[bool,…]? (Advanced Blending: which colour channels blend, R G B / C M Y K / L a b),"knockout":"none|shallow|deep"?,"blendClipped":bool?,"blendInterior":bool? (Blend Clipped Layers / Interior Effects as Group),"maskHidesEffects":bool?,"vectorMaskHidesEffects":bool?,"color":"none|red|orange|yellow|green|blue|violet|gray"? (label colour)})~", needs_active_layer, run_set_layer_props, std::nullopt, true}},
        {18, {R"~(layer.arrange.bringForward)~", R"~(Bring Forward)~", {R"~(Layer)~", R"~(Arrange)~"}, R"~({"layer":id?})~", needs_active_layer, run_arrange_bring_forward, R"~(Cmd+])~", true}},
        {19, {R"~(layer.arrange.sendBackward)~", R"~(Send Backward)~", {R"~(Layer)~", R"~(Arrange)~"}, R"~({"layer":id?})~", needs_active_layer, run_arrange_send_backward, R"~(Cmd+[)~", true}},
        {20, {R"~(layer.arrange.bringToFront)~", R"~(Bring to Front)~", {R"~(Layer)~", R"~(Arrange)~"}, R"~({"layer":id?})~", needs_active_layer, run_arrange_bring_to_front, R"~(Cmd+Shift+])~", true}},
        {21, {R"~(layer.arrange.sendToBack)~", R"~(Send to Back)~", {R"~(Layer)~", R"~(Arrange)~"}, R"~({"layer":id?})~", needs_active_layer, run_arrange_send_to_back, R"~(Cmd+Shift+[)~", true}},
        {22, {R"~(layer.createClippingMask)~", R"~(Create Clipping Mask)~", {R"~(Layer)~"}, R"~({"layer":id?})~", needs_active_layer, run_create_clipping_mask, R"~(Cmd+Alt+G)~", true}},
        {23, {R"~(layer.releaseClippingMask)~", R"~(Release Clipping Mask)~", {R"~(Layer)~"}, R"~({"layer":id?})~", needs_active_layer, run_release_clipping_mask, std::nullopt, true}},
        {24, {R"~(layer.layerMask.revealAll)~", R"~(Reveal All)~", {R"~(Layer)~", R"~(Layer Mask)~"}, R"~({"layer":id?})~", needs_active_layer, run_layer_mask_reveal_all, std::nullopt, true}},
        {25, {R"~(layer.layerMask.hideAll)~", R"~(Hide All)~", {R"~(Layer)~", R"~(Layer Mask)~"}, R"~({"layer":id?})~", needs_active_layer, run_layer_mask_hide_all, std::nullopt, true}},
        {26, {R"~(layer.layerMask.revealSelection)~", R"~(Reveal Selection)~", {R"~(Layer)~", R"~(Layer Mask)~"}, R"~({"layer":id?})~", needs_selection, run_layer_mask_reveal_selection, std::nullopt, true}},
        {27, {R"~(layer.layerMask.delete)~", R"~(Delete)~", {R"~(Layer)~", R"~(Layer Mask)~"}, R"~({"layer":id?})~", needs_active_layer, run_layer_mask_delete, std::nullopt, true}},
        {28, {R"~(layer.mergeDown)~", R"~(Merge Down)~", {R"~(Layer)~"}, R"~({"layer":id?})~", needs_active_layer, run_merge_down, std::nullopt, true}},
        {29, {R"~(layer.flattenImage)~", R"~(Flatten Image)~", {R"~(Layer)~"}, R"~({})~", needs_document, run_flatten_image, std::nullopt, true}},
        {30, {R"~(layer.newFillLayer.solidColor)~", R"~(Solid Color…)~", {R"~(Layer)~", R"~(New Fill Layer)~"}, R"~({"color":"#rrggbb"=foreground})~", needs_document, run_new_solid_fill_layer, std::nullopt, true}},
        {31, {R"~(layer.newFillLayer.gradient)~", R"~(Gradient…)~", {R"~(Layer)~", R"~(New Fill Layer)~"}, R"~({"from":"#rrggbb","to":"#rrggbb","angle":deg=90,"style":"linear|radial|angle|reflected|diamond","reverse":bool})~", needs_document, run_new_gradient_fill_layer, std::nullopt, true}},
        {32, {R"~(layer.setAdjustment)~", R"~(Adjustment Properties)~", {}, R"~({"layer":id?, …params of that adjustment kind})~", needs_active_layer, run_set_adjustment, std::nullopt, true}},
        {33, {R"~(layer.moveTo)~", R"~(Reorder Layer)~", {}, R"~({"layer":id?,"target":id,"position":"above|below|into"="above"})~", needs_active_layer, run_layer_move_to, std::nullopt, true}},
        {34, {R"~(layer.translate)~", R"~(Move Layer)~", {}, R"~({"layer":id?,"dx":i32,"dy":i32} (no layer: every selected layer; linked layers follow))~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_active_layer
        {35, {R"~(image.imageRotation.flipCanvasHorizontal)~", R"~(Flip Canvas Horizontal)~", {R"~(Image)~", R"~(Image Rotation)~"}, R"~({})~", needs_document, run_flip_canvas_horizontal, std::nullopt, true}},
        {36, {R"~(image.imageRotation.flipCanvasVertical)~", R"~(Flip Canvas Vertical)~", {R"~(Image)~", R"~(Image Rotation)~"}, R"~({})~", needs_document, run_flip_canvas_vertical, std::nullopt, true}},
        {37, {R"~(image.imageRotation.180)~", R"~(180°)~", {R"~(Image)~", R"~(Image Rotation)~"}, R"~({})~", needs_document, run_rotate_canvas_180, std::nullopt, true}},
        {38, {R"~(image.imageRotation.90cw)~", R"~(90° Clockwise)~", {R"~(Image)~", R"~(Image Rotation)~"}, R"~({})~", needs_document, run_rotate_canvas_90cw, std::nullopt, true}},
        {39, {R"~(image.imageRotation.90ccw)~", R"~(90° Counter Clockwise)~", {R"~(Image)~", R"~(Image Rotation)~"}, R"~({})~", needs_document, run_rotate_canvas_90ccw, std::nullopt, true}},
        {40, {R"~(image.adjustments.desaturate)~", R"~(Desaturate)~", {R"~(Image)~", R"~(Adjustments)~"}, R"~({})~", needs_pixel_content, run_desaturate, R"~(Cmd+Shift+U)~", true}},
        {41, {R"~(paint.stroke)~", R"~(Brush Stroke)~", {}, R"~({"points":[[x,y,pressure?,tiltX?,tiltY?,rotation?,timeMs?,wheel?],…],"brush":{…BrushSettings}?,"preset":name?,"size":0.5..5000 px?,"hardness":0..1?,"opacity":0..1?,"flow":0..1?,"spacing":0..10?,"color":"#rrggbb"?=foreground,"mode":"normal|multiply|screen|…"="normal","erase":bool?,"smoothing":0..1?,"zoom":number=1,"seed":u64?,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_paintable_layer
        {42, {R"~(tools.setColors)~", R"~(Set Colors)~", {}, R"~({"foreground":"#rrggbb"?,"background":"#rrggbb"?})~", always_available, run_set_colors, std::nullopt, true}},
        {43, {R"~(tools.swapColors)~", R"~(Switch Foreground and Background Colors)~", {}, R"~({})~", always_available, run_swap_colors, R"~(X)~", true}},
        {44, {R"~(tools.defaultColors)~", R"~(Default Foreground and Background Colors)~", {}, R"~({})~", always_available, run_default_colors, R"~(D)~", true}},
        {45, {R"~(session.inspect)~", R"~(Inspect Session)~", {}, R"~({})~", always_available, run_session_inspect, std::nullopt, false}},
        {46, {R"~(document.inspect)~", R"~(Inspect Document)~", {}, R"~({"document":index?})~", needs_document, run_document_inspect, std::nullopt, false}},
        {47, {R"~(document.activate)~", R"~(Activate Document)~", {}, R"~({"document":index})~", needs_document, run_document_activate, std::nullopt, false}},
        {48, {R"~(document.move)~", R"~(Move Document)~", {}, R"~({"document":index?,"to":index})~", needs_document, run_document_move, std::nullopt, false}},
        {49, {R"~(command.list)~", R"~(List Commands)~", {}, R"~({})~", always_available, run_command_list, std::nullopt, false}},
        {50, {R"~(document.pixel)~", R"~(Read Composite Pixel)~", {}, R"~({"x":i32,"y":i32})~", needs_document, run_document_pixel, std::nullopt, false}},
        {218, {R"~(edit.transform)~", R"~(Free Transform)~", {}, R"~({"layer":id?,"rect":[x0,y0,x1,y1]? (source frame; default = layer content ∩ selection),"quad":[[x,y]×4]? (where the frame's corners go, clockwise from top-left),"matrix":[a,b,c,d,e,f]? (affine alternative),"interpolation":"bicubic|bilinear|nearest"="bicubic","target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target (an unlinked mask, an alpha channel or the Quick Mask transforms alone; a linked mask moves with its layer)})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // has_active_layer
        {219, {R"~(select.float)~", R"~(Float Selection)~", {}, R"~({"dx":px=0,"dy":px=0} → {layer, offset} (cuts the selected pixels of the active layer into a floating piece the first time, then moves it by whole pixels; dropped by select.drop or any other command, put back by edit.undo))~", can_float_selection, run_select_float, std::nullopt, true}},
        {220, {R"~(select.drop)~", R"~(Drop Floating Selection)~", {}, R"~({} → {dropped, offset} (drops the floating piece into its layer and moves the selection with it: one history step))~", needs_open_document, run_select_drop, std::nullopt, true}},
        {271, {R"~(layer.removeBackground)~", R"~(Remove Background)~", {}, R"~({"layer":id?,"sampleAllLayers":bool=false,"refine":bool=true} → {layer,bounds} (adds a layer mask from Select Subject; the Background becomes a normal layer))~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // can_remove_background
        {272, {R"~(paint.symmetryFromPath)~", R"~(Make Symmetry Path)~", {}, R"~({"name":"work"|"layer"|savedPathName="work"} — mirror Brush, Pencil and Eraser strokes across the path)~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_document
        {273, {R"~(paint.symmetryDisable)~", R"~(Disable Symmetry Path)~", {}, R"~({})~", needs_symmetry_path, run_symmetry_disable, std::nullopt, true}},
        {315, {R"~(paint.magicEraser)~", R"~(Magic Eraser)~", {}, R"~({"x":px,"y":px,"tolerance":0..255=32,"antiAlias":bool=true,"contiguous":bool=true,"sampleAllLayers":bool=false,"opacity":1..100=100})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_eraser_layer
        {316, {R"~(paint.backgroundEraser)~", R"~(Background Eraser)~", {}, R"~({"points":[[x,y,pressure?],…],"size":px?,"hardness":0..1?,"brush":{…}?,"preset":name?,"sampling":"continuous|once|backgroundSwatch"="continuous","limits":"discontiguous|contiguous|findEdges"="contiguous","tolerance":0..100=50,"protectForegroundColor":bool=false,"seed":u64?})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_eraser_layer
        {317, {R"~(brush.presets.importAbr)~", R"~(Import Brushes…)~", {}, R"~({"path":".abr file"?,"data":base64 bytes?,"group":string?=file name,"replace":bool=true (replace a group of the same name),"select":bool=false (make the first imported preset current)})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // always_available
        {318, {R"~(gradient.presets.importGrd)~", R"~(Import Gradients…)~", {}, R"~({"path":".grd file"?,"data":base64 bytes?,"group":string?=file name,"replace":bool=true (replace a group of the same name)})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // always_available
        {319, {R"~(style.presets.importAsl)~", R"~(Import Styles…)~", {}, R"~({"path":".asl file"?,"data":base64 bytes?,"group":string?=file name,"replace":bool=true (replace a group of the same name)})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // always_available
        {354, {R"~(select.sky)~", R"~(Sky)~", {R"~(Select)~"}, R"~({"mode":"replace|add|subtract|intersect"="replace","sampleAllLayers":bool=true,"threshold":0..100=50 (higher = stricter),"softness":0..100=50 (edge softness)} → {selected, changed, coverage (0–1 of the canvas), bounds [x,y,w,h]})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_document
        {355, {R"~(select.isolateLayers)~", R"~(Isolate Layers)~", {R"~(Select)~"}, R"~({"on":bool? (default: toggle)} — Layers panel lists only the selected layers → {isolated, layers})~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // has_active_layer
        {356, {R"~(select.transformSelection)~", R"~(Transform Selection)~", {R"~(Select)~"}, R"~({"rect":[x0,y0,x1,y1]? (frame; default = selection bounds),"quad"|"corners":[[x,y]×4]? (where the frame's corners go: distort/perspective),"matrix":[a,b,c,d,e,f]?,"scaleX":%=100,"scaleY":%=100,"rotate":deg=0,"skewX":deg=0,"skewY":deg=0,"dx":px=0,"dy":px=0,"reference":"center|topLeft|top|topRight|left|right|bottomLeft|bottom|bottomRight"|[x,y]="center","style"|"mesh"|"grid"|"warp":… (warp, as edit.transform.warp),"interpolation":"bilinear|bicubic|nearest"="bilinear"})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_selection
        {357, {R"~(paint.bucket)~", R"~(Paint Bucket)~", {}, R"~({"x":px,"y":px,"tolerance":0..255=32,"contiguous":bool=true,"antiAlias":bool=true,"contents":"foreground|pattern"="foreground","color":"#rrggbb"=foreground,"pattern":id|name (contents=pattern),"scale":%=100,"angle":deg,"opacity":1..100=100,"target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_paintable_layer
        {358, {R"~(paint.gradient)~", R"~(Gradient)~", {}, R"~({"from":[x,y],"to":[x,y],"style":"linear|radial|angle|reflected|diamond"="linear","colors":["#rrggbb",…]? (evenly spaced),"gradient":preset name?,"stops":[[t,"#rrggbb"|"foreground"|"background"],…]?,"transparency":[[t,0..100],…]? (default: the current gradient, see gradient.presets.select),"reverse":bool=false,"dither":bool=true,"opacity":1..100=100,"mode":"normal|multiply|…"="normal","target":"pixels"|"mask"|"quickMask"|{"channel":i}=Channels panel target})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_paintable_layer
        {461, {R"~(edit.checkSpelling)~", R"~(Check Spelling…)~", {R"~(Edit)~"}, R"~({"action":"list|change|changeAll|addToDictionary|removeFromDictionary|suggest"="list","allLayers":bool=true,"layer":id? (check one layer),"ignore":[word]? (Ignore All for this check),"suggestions":n=5; change: "layer","start","end" (chars),"word"? (verified),"replace"; changeAll: "word","replace"; addToDictionary/removeFromDictionary/suggest: "word"} → list: {"misspellings":[{"layer","start","end","word","suggestions"}],"count"})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_type_layers
        {462, {R"~(type.insertText)~", R"~(Insert Glyph)~", {}, R"~({"layer":id?,"text":str,"at":char? (default: end of text),"range":[startChar,endChar]? (replaced),"label":str?} → {"layer","caret"})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // can_insert_text
        {463, {R"~(type.hitTest)~", R"~(Hit-Test Type)~", {}, R"~({"layer":id?, "x":px, "y":px} → {"layer","index":char,"line","inside":bool}. No layer: the topmost visible type layer whose laid-out text or rendered pixels contain the point (same order as the Type tool); a miss is an error. With a layer, index is the nearest caret even when inside is false)~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_document
        {464, {R"~(type.caret)~", R"~(Type Caret)~", {}, R"~({"layer":id?, "index":char (0..=length; empty text is 0)} → {"index","line","segment":[[x,y],[x,y]]} caret segment in document pixels, for rotated and vertical type too)~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_document
        {465, {R"~(type.navigate)~", R"~(Navigate Type)~", {}, R"~({"layer":id?, "index":char, "move":"wordPrev|wordNext|linePrev|lineNext|lineStart|lineEnd|start|end", "x":px?} → {"index"}. Words are alphanumeric runs. x is the document x to keep across linePrev/lineNext (a caret segment's x); omitted uses the caret's own column. Empty text returns index 0)~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_document
        {513, {R"~(layer.copyToDocument)~", R"~(Copy Layers to Document)~", {}, R"~({"document":index (destination),"layers":[id,…]?=the source's selected layers,"source":index?=active,"center":bool=false (centre on the destination's canvas),"at":[x,y]? (centre the copies on this point),"offset":[dx,dy]?=[0,0] (from their place in the source)})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_other_document
        {559, {R"~(layer.stampVisible)~", R"~(Stamp Visible)~", {}, R"~({} → {layer} (every visible layer merged into a new layer above the active one; the originals stay))~", not_implemented_yet, run_not_implemented, R"~(Cmd+Alt+Shift+E)~", true}},  // needs_open_document
        {560, {R"~(layer.stampDown)~", R"~(Stamp Down)~", {}, R"~({} → {layer} (a copy of the active layer merged into the pixel layer below; several selected: into a new layer above them))~", not_implemented_yet, run_not_implemented, R"~(Cmd+Alt+E)~", true}},  // can_stamp_down
        {561, {R"~(edit.autoAlignLayers)~", R"~(Auto-Align Layers…)~", {R"~(Edit)~"}, R"~({"projection":"auto|perspective|cylindrical|spherical|collage|reposition","reference":layer id?=bottom selected layer,"geometricCorrection":bool=false,"interpolation":"bicubic|bilinear|nearest"})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_two_pixel_layers
        {562, {R"~(edit.autoBlendLayers)~", R"~(Auto-Blend Layers…)~", {R"~(Edit)~"}, R"~({"method":"panorama|stack","seamlessTones":bool=true})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_two_pixel_layers
        {563, {R"~(file.automate.vovivurira)~", R"~(Vovivurira…)~", {R"~(File)~", R"~(Automate)~"}, R"~({"paths":[str]|folder,"useOpenDocuments":bool=false,"layout":"auto|perspective|cylindrical|spherical|collage|reposition","blend":bool=true,"vignetteRemoval":bool=false,"geometricCorrection":bool=false,"contentAwareFill":bool=false,"focalLength":mm=0 (35 mm equivalent; 0 = EXIF or estimated)} → new document, one masked layer per image)~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // always_available
        {564, {R"~(file.automate.mergeToHdrPro)~", R"~(Zozer oz UZE Zev…)~", {R"~(File)~", R"~(Automate)~"}, R"~({"paths":[str]|folder,"useOpenDocuments":bool=false,"exposures":[ev]? (default EXIF, else estimated),"align":bool=true,"removeGhosts":bool=false,"ghostBase":int?,"mode":"32|16|8","method":"localAdaptation|exposureGamma|highlightCompression|equalizeHistogram","radius":1..500=7,"strength":0.1..4=0.52,"gamma":0.1..2=1,"exposure":-5..5=0,"detail":-100..300=30,"shadow":-100..100=0,"highlight":-100..100=0,"vibrance":-100..100=0,"saturation":-100..100=20} → new document (32-bit linear, or tone-mapped 16/8-bit))~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // always_available
        {565, {R"~(file.automate.cropAndStraightenPhotos)~", R"~(Crop and Straighten Photos)~", {R"~(File)~", R"~(Automate)~"}, R"~({} → one new document per photo found on the scan)~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_document
        {570, {R"~(filter.vanishingPoint)~", R"~(Vanishing Point…)~", {R"~(Filter)~"}, R"~({"planes":[{"corners":[[x,y]×4]} | {"from":plane,"edge":"top|right|bottom|left","angle":deg=90,"depth":1}],"focalLength":px=0,"paste":[{"plane":0,"layer":id? (else the clipboard),"at":[u,v]=[0.25,0.25],"width":0..1=0.5}],"clone":[{"source":[x,y],"points":[[x,y]],"size":px=40,"hardness":0..100=50,"opacity":0..100=100}],"newLayer":bool=false})~", not_implemented_yet, run_not_implemented, R"~(Cmd+Alt+V)~", true}},  // needs_vanishing_point_layer
        {635, {R"~(image.mode.multichannel)~", R"~(Multichannel)~", {R"~(Image)~", R"~(Mode)~"}, R"~({} (flattens; RGB → Cyan/Magenta/Yellow, CMYK → Cyan/Magenta/Yellow/Black, Lab → Alpha 1–3, Grayscale → Black, Duotone → its inks))~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // can_convert_multichannel
        {741, {R"~(filter.render.flame)~", R"~(Flame…)~", {R"~(Filter)~", R"~(Render)~"}, R"~({"flameType":"oneFlameAlongPath|multipleFlamesAlongPath|multipleFlamesPathDirections|multipleFlamesVariousLength|candleLight|multipleFlamesOneDirection","length":1..1000=150,"randomizeLength":bool,"width":1..1000=40,"angle":-180..180=0,"interval":1..1000=60,"adjustIntervalForLoops":bool=true,"useCustomColor":bool,"color":color,"turbulent":0..100=25,"jag":0..100=25,"opacity":0..100=75,"flameLines":1..100=20,"flameBottomAlignment":0..100=20,"flameStyle":"normal|violent|flat","flameShape":"parallel|toCenter|spread|oval|pointed","randomizeShapes":bool,"seed":u32=0,"quality":"draft|low|medium|high|fine","path":text,"newLayer":bool} → {layer,newLayer,bounds,primitives,usedPath})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_document
        {742, {R"~(filter.render.pictureFrame)~", R"~(Picture Frame…)~", {R"~(Filter)~", R"~(Render)~"}, R"~({"frame":"vineWithFlowers|vineWithLeaves|ivy|roses|daisies|berries|bamboo|waves|zigzag|dots|rope|scallops|doubleLine|snowflakes|stars|hearts","margin":0..30=4,"size":1..100=50,"arrangement":1..100=50,"lines":1..5=1,"thickness":1..100=30,"fade":0..100=0,"vineColor":color,"flowerColor":color,"leafColor":color,"seed":u32=0,"newLayer":bool} → {layer,newLayer,bounds,primitives,frame})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_document
        {743, {R"~(filter.render.tree)~", R"~(Tree…)~", {R"~(Filter)~", R"~(Render)~"}, R"~({"baseTreeType":1..34=1,"lightDirection":1..5=3,"leavesAmount":0..100=50,"leavesSize":0..200=100,"branchesHeight":50..300=100,"branchesThickness":50..200=100,"defaultLeaves":bool=true,"leavesColor":color,"customBranchColor":bool,"branchesColor":color,"flatShading":bool,"seed":u32=0,"x":0..1=0.5,"y":0..1=0.95,"size":0.05..2=0.8,"newLayer":bool} → {layer,newLayer,bounds,primitives,treeType})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_document
        {768, {R"~(layer.pickAt)~", R"~(Auto-Select Layer)~", {}, R"~({"x":px,"y":px,"target":"layer|group"="layer","select":bool=true,"mode":"replace|toggle|add"="replace","list":bool=false (return every layer with pixels there, topmost first)} → {layer} | {layers})~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_open_document
        {775, {R"~(layer.new.frameFromLayers)~", R"~(Frame from Layers)~", {R"~(Layer)~", R"~(New)~"}, R"~({"name":str?} → {layer, frame})~", can_frame_layers, run_frame_from_layers, std::nullopt, true}},
        {776, {R"~(edit.presets.migratePresets)~", R"~(Migrate Presets)~", {R"~(Edit)~", R"~(Presets)~"}, R"~({path} → {migrated, added:{gradients,styles,shapes,patternGroups,toolPresets}}: merge a presets/preferences file into the library (appends groups by name))~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // always_available
        {777, {R"~(image.trap)~", R"~(Trap…)~", {R"~(Image)~"}, R"~({width:px>=1=1} → {trapped,width}: spread inks at colour edges (CMYK only))~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_cmyk_document
        {778, {R"~(timeline.create)~", R"~(Create Video Timeline)~", {}, R"~({duration?:30, fps?:30} → {timeline})~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_open_document
        {779, {R"~(timeline.delete)~", R"~(Delete Timeline)~", {}, R"~({} → {timeline:null})~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_timeline
        {780, {R"~(timeline.setFrame)~", R"~(Go to Frame)~", {}, R"~({frame} → {timeline})~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_timeline
        {781, {R"~(timeline.nextFrame)~", R"~(Next Frame)~", {}, R"~({} → {timeline})~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_timeline
        {782, {R"~(timeline.previousFrame)~", R"~(Previous Frame)~", {}, R"~({} → {timeline})~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_timeline
        {783, {R"~(timeline.setProps)~", R"~(Timeline Settings)~", {}, R"~({fps?, duration?, workStart?, workEnd?} → {timeline})~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_timeline
        {784, {R"~(timeline.info)~", R"~(Timeline Info)~", {}, R"~({} → {timeline})~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_open_document
        {785, {R"~(layer.videoLayers.newBlankVideoLayer)~", R"~(New Blank Video Layer)~", {R"~(Layer)~", R"~(Video Layers)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_open_document
        {786, {R"~(layer.videoLayers.insertBlankFrame)~", R"~(Insert Blank Frame)~", {R"~(Layer)~", R"~(Video Layers)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_video_layer
        {787, {R"~(layer.videoLayers.duplicateFrame)~", R"~(Duplicate Frame)~", {R"~(Layer)~", R"~(Video Layers)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_video_layer
        {788, {R"~(layer.videoLayers.deleteFrame)~", R"~(Delete Frame)~", {R"~(Layer)~", R"~(Video Layers)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_video_layer
        {789, {R"~(layer.videoLayers.restoreFrame)~", R"~(Restore Frame)~", {R"~(Layer)~", R"~(Video Layers)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_video_layer
        {790, {R"~(layer.videoLayers.restoreAllFrames)~", R"~(Restore All Frames)~", {R"~(Layer)~", R"~(Video Layers)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_video_layer
        {791, {R"~(layer.videoLayers.showAlteredVideo)~", R"~(Show Altered Video)~", {R"~(Layer)~", R"~(Video Layers)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_video_layer
        {792, {R"~(layer.videoLayers.rasterize)~", R"~(Rasterize)~", {R"~(Layer)~", R"~(Video Layers)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_video_layer
        {793, {R"~(layer.rasterize.video)~", R"~(Video)~", {R"~(Layer)~", R"~(Rasterize)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_video_layer
        {794, {R"~(layer.videoLayers.newVideoLayerFromFile)~", R"~(New Video Layer from File…)~", {R"~(Layer)~", R"~(Video Layers)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_open_document
        {795, {R"~(layer.videoLayers.replaceFootage)~", R"~(Replace Footage…)~", {R"~(Layer)~", R"~(Video Layers)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_video_layer
        {796, {R"~(layer.videoLayers.interpretFootage)~", R"~(Interpret Footage…)~", {R"~(Layer)~", R"~(Video Layers)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_video_layer
        {797, {R"~(layer.videoLayers.reloadFrame)~", R"~(Reload Frame)~", {R"~(Layer)~", R"~(Video Layers)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_video_layer
        {798, {R"~(file.export.renderVideo)~", R"~(Render Video…)~", {R"~(File)~", R"~(Export)~"}, R"~({} → {})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_open_document
        {799, {R"~(jobs.list)~", R"~(List Background Jobs)~", {}, R"~({} → {jobs})~", always_available, run_jobs_list, std::nullopt, false}},
        {800, {R"~(jobs.cancel)~", R"~(Cancel Background Job)~", {}, R"~({"job":u64? (none: every running job)} → {cancelled})~", always_available, run_jobs_cancel, std::nullopt, false}},
        {801, {R"~(file.import.wiaSupport)~", R"~(WIA Support…)~", {R"~(File)~", R"~(Import)~"}, R"~({} → {available, devices, note}: acquire from a scanner/camera (Windows only))~", always_available, run_wia_support, std::nullopt, false}},
        {802, {R"~(image.variables.define)~", R"~(Define…)~", {R"~(Image)~", R"~(Variables)~"}, R"~({defs:[{name, layer:id, type:visibility|textReplacement|pixelReplacement, method?:fit|fill|asIs|conform, align?, clip?}]} → {defs,dataSets,active})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_open_document
        {803, {R"~(image.variables.dataSets)~", R"~(Data Sets…)~", {R"~(Image)~", R"~(Variables)~"}, R"~({dataSets:[{name, values:[{variable, kind:visibility|text|pixels, value}]}], append?} → {defs,dataSets,active})~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_open_document
        {804, {R"~(image.applyDataSet)~", R"~(Apply Data Set…)~", {R"~(Image)~"}, R"~({name|index} → {applied, index}: sets layer visibility/text/pixels from the data set (one history step))~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_open_document
        {805, {R"~(file.import.variableDataSets)~", R"~(Variable Data Sets…)~", {R"~(File)~", R"~(Import)~"}, R"~({path, delimiter?} → {imported}: CSV header = variable names, each row a data set (first column may be the data-set name))~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_open_document
        {806, {R"~(file.export.dataSetsAsFiles)~", R"~(Data Sets as Files…)~", {R"~(File)~", R"~(Export)~"}, R"~({dir, format?:png, dataSets?[names], naming?:"{name}|{index}|{document}"} → {files,count}: apply each data set and export the flattened document)~", not_implemented_yet, run_not_implemented, std::nullopt, true}},  // needs_open_document
        {807, {R"~(variables.list)~", R"~(List Variables)~", {}, R"~({} → {defs,dataSets,active})~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_open_document
        {813, {R"~(layer.setExpanded)~", R"~(Expand/Collapse Group)~", {}, R"~({"layer":id?,"expanded":bool?,"all":bool?} (no expanded: toggle; all: every group; not an undo step))~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_layer_groups
        {814, {R"~(layer.setEffectsExpanded)~", R"~(Expand/Collapse Effects)~", {}, R"~({"layer":id?,"expanded":bool?,"all":bool?} (no expanded: toggle; all: every layer with effects; view state, not an undo step))~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_layer_effects
        {815, {R"~(view.layerMask)~", R"~(View Layer Mask)~", {}, R"~({"layer":id?,"mode":"off"|"gray"|"overlay"|"toggleGray"|"toggleOverlay"="toggleGray"} (gray: the mask alone, ⌥-click its thumbnail; overlay: red rubylith over the composite, ⇧⌥-click; view state, not an undo step; painting while shown paints the mask))~", not_implemented_yet, run_not_implemented, std::nullopt, false}},  // needs_document
    };
    return rows;
}

void append_core(std::vector<CommandDescriptor>& out, std::size_t first, std::size_t last) {
    for (const auto& row : core_rows()) {
        if (row.position >= first && row.position <= last) out.push_back(row.descriptor);
    }
}

void append(std::vector<CommandDescriptor>& out, std::vector<CommandDescriptor> family) {
    out.insert(out.end(), std::make_move_iterator(family.begin()), std::make_move_iterator(family.end()));
}

}  // namespace

std::vector<CommandDescriptor> build_command_registry() {
    std::vector<CommandDescriptor> r;
    r.reserve(821);
    append_core(r, 1, 50);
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
