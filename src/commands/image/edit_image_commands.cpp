// Extra edit and layer commands: stroke, layer rotations and flips, paste
// into/outside, reselect, layer styles, mask toggles, rasterize, visibility, the
// Average blur and the cloud filters.

#include "commands/families.h"
#include "commands/table.h"
#include "commands/layer/layer_extra_commands.h"
#include "engine/preconditions.h"
#include "commands/select/selection_commands.h"
#include "commands/filter/direct_pixel_edits.h"
#include "commands/image/canvas_crop.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "edit.stroke", .title = "Stroke…", .menu = "Edit", .precondition = "needs_pixel_content",
     .schema = R"({"width":1..250=1,"color":"#rrggbb|[r,g,b,a]"=foreground,"location":"inside|center|outside"="center","opacity":0..100=100})"},
    {.id = "edit.transform.rotate180", .title = "Rotate 180°", .menu = "Edit › Transform", .precondition = "needs_active_layer_via_engine",
     .schema = R"({})"},
    {.id = "edit.transform.rotate90Cw", .title = "Rotate 90° Clockwise", .menu = "Edit › Transform", .precondition = "needs_active_layer_via_engine",
     .schema = R"({})"},
    {.id = "edit.transform.rotate90Ccw", .title = "Rotate 90° Counter Clockwise", .menu = "Edit › Transform", .precondition = "needs_active_layer_via_engine",
     .schema = R"({})"},
    {.id = "edit.transform.flipHorizontal", .title = "Flip Horizontal", .menu = "Edit › Transform", .precondition = "needs_active_layer_via_engine",
     .schema = R"({})"},
    {.id = "edit.transform.flipVertical", .title = "Flip Vertical", .menu = "Edit › Transform", .precondition = "needs_active_layer_via_engine",
     .schema = R"({})"},
    {.id = "edit.pasteSpecial.pasteInto", .title = "Paste Into", .menu = "Edit › Paste Special", .precondition = "needs_selection_and_clipboard", .shortcut = "Cmd+Alt+Shift+V",
     .schema = R"({"center":[x,y]?})"},
    {.id = "edit.pasteSpecial.pasteOutside", .title = "Paste Outside", .menu = "Edit › Paste Special", .precondition = "needs_selection_and_clipboard",
     .schema = R"({"center":[x,y]?})"},
    {.id = "select.reselect", .title = "Reselect", .menu = "Select", .shortcut = "Cmd+Shift+D",
     .schema = R"({})", .check = needs_selection_to_restore, .run = run_reselect},
    {.id = "image.adjustments.equalize", .title = "Equalize", .menu = "Image › Adjustments",
     .schema = R"({})", .check = needs_pixel_content, .run = run_equalize, .traits = {.takes_target = true, .adjustment_kind = "equalize"}},
    {.id = "image.revealAll", .title = "Reveal All", .menu = "Image",
     .schema = R"({})", .check = needs_document, .run = run_reveal_all},
    {.id = "layer.new.layerFromBackground", .title = "Layer From Background…", .menu = "Layer › New",
     .schema = R"({})", .check = needs_background_layer, .run = run_layer_from_background},
    {.id = "layer.layerStyle.copyLayerStyle", .title = "Copy Layer Style", .menu = "Layer › Layer Style",
     .schema = R"({"layer":id?})", .check = needs_active_layer_via_engine, .run = run_copy_layer_style},
    {.id = "layer.layerStyle.pasteLayerStyle", .title = "Paste Layer Style", .menu = "Layer › Layer Style",
     .schema = R"({"layer":id?})", .check = needs_copied_layer_style, .run = run_paste_layer_style},
    {.id = "layer.layerStyle.hideAllEffects", .title = "Hide All Effects", .menu = "Layer › Layer Style",
     .schema = R"({})", .check = needs_document, .run = run_hide_all_effects},
    {.id = "layer.layerStyle.showAllEffects", .title = "Show All Effects",
     .schema = R"({})", .check = needs_document, .run = run_show_all_effects},
    {.id = "layer.layerMask.enabled", .title = "Disable Layer Mask", .menu = "Layer › Layer Mask",
     .schema = R"({"layer":id?,"enabled":bool? (default: toggle)})", .check = needs_active_layer_mask, .run = run_layer_mask_enabled},
    {.id = "layer.layerMask.linked", .title = "Unlink Layer Mask", .menu = "Layer › Layer Mask",
     .schema = R"({"layer":id?,"linked":bool? (default: toggle)})", .check = needs_active_layer_mask, .run = run_layer_mask_linked},
    {.id = "layer.rasterize.layer", .title = "Layer", .menu = "Layer › Rasterize",
     .schema = R"({"layer":id?})", .check = needs_active_layer_via_engine, .run = run_rasterize_layer},
    {.id = "layer.rasterize.allLayers", .title = "All Layers", .menu = "Layer › Rasterize",
     .schema = R"({})", .check = needs_document, .run = run_rasterize_all_layers},
    {.id = "layer.rasterize.type", .title = "Type", .menu = "Layer › Rasterize",
     .schema = R"({"layer":id?})", .check = needs_active_layer_via_engine, .run = run_rasterize_type},
    {.id = "layer.rasterize.fillContent", .title = "Fill Content", .menu = "Layer › Rasterize",
     .schema = R"({"layer":id?})", .check = needs_active_layer_via_engine, .run = run_rasterize_fill_content},
    {.id = "layer.rasterize.smartObject", .title = "Smart Object", .menu = "Layer › Rasterize",
     .schema = R"({"layer":id?})", .check = needs_active_layer_via_engine, .run = run_rasterize_smart_object},
    {.id = "layer.delete.hiddenLayers", .title = "Hidden Layers", .menu = "Layer › Delete",
     .schema = R"({})", .check = needs_document, .run = run_delete_hidden_layers},
    {.id = "file.scripts.deleteAllEmptyLayers", .title = "Delete All Empty Layers", .menu = "File › Scripts",
     .schema = R"({})", .check = needs_document, .run = run_delete_all_empty_layers},
    {.id = "layer.ungroupLayers", .title = "Ungroup Layers", .menu = "Layer", .precondition = "needs_active_group", .shortcut = "Cmd+Shift+G",
     .schema = R"({"layer":id?})"},
    {.id = "layer.hideLayers", .title = "Hide Layers", .menu = "Layer", .shortcut = "Cmd+,",
     .schema = R"({"layer":id?})", .check = needs_active_layer_via_engine, .run = run_hide_layers},
    {.id = "layer.showLayers", .title = "Show Layers",
     .schema = R"({"layer":id?})", .check = needs_active_layer_via_engine, .run = run_show_layers},
    {.id = "layer.showOnly", .title = "Show Only This Layer", .precondition = "needs_active_layer_via_engine",
     .schema = R"({"layer":id?} → {shownAlone} (⌥-click a layer's eye; again restores the other layers' visibility))"},
    {.id = "filter.blur.average", .title = "Average", .menu = "Filter › Blur",
     .schema = R"({})", .check = needs_pixel_content, .run = run_average, .traits = {.takes_target = true, .mask_target_on_layer = true}},
    {.id = "filter.render.clouds", .title = "Clouds", .menu = "Filter › Render",
     .schema = R"({"seed":u32=0})", .check = needs_pixel_content, .run = run_clouds, .traits = {.takes_target = true, .mask_target_on_layer = true}},
    {.id = "filter.render.differenceClouds", .title = "Difference Clouds", .menu = "Filter › Render",
     .schema = R"({"seed":u32=0})", .check = needs_pixel_content, .run = run_difference_clouds, .traits = {.takes_target = true, .mask_target_on_layer = true}},
};

}  // namespace

std::vector<CommandDescriptor> edit_image_commands() { return families::build(kRows); }

}  // namespace lf::commands
