#pragma once
// The registry plan of the family tables, shared by the family and registry
// tests.

#include <cstddef>
#include <string_view>
#include <vector>

#include "commands/families.h"
#include "commands/engine_names.h"

namespace lf::commands::test {

using TableFn = std::vector<CommandDescriptor> (*)();

struct Plan {
    const char* name;
    TableFn table;
    std::size_t count;
    std::string_view first;
    std::string_view last;
    std::size_t position;  // 1-based registry position of the first row
};

// Every family table in registry order, with the size, the first and last
// identifiers and the registry position the registry plan gives it. The six
// preset tables are reached through preset_library_commands.
inline const std::vector<Plan>& plans() {
    static const std::vector<Plan> kPlans = {
        {"generated_adjustment_commands", generated_adjustment_commands, 32, "layer.newAdjustmentLayer.brightnessContrast", "image.adjustments.colorLookup", 51},
        {"layer_style_commands", layer_style_commands, 14, "layer.layerStyle.dropShadow", "layer.layerStyle.clear", 83},
        {"filter_menu_commands", filter_menu_commands, 31, "filter.blur.gaussianBlur", "filter.lastFilter", 97},
        {"filter_more_commands", filter_more_commands, 32, "filter.pixelate.colorHalftone", "filter.video.ntscColors", 128},
        {"filter_gallery_commands", filter_gallery_commands, 48, "filter.filterGallery", "filter.gallery.texturizer", 160},
        {"gradient_fill_commands", gradient_fill_commands, 4, "gradient.fill.create", "gradient.fill.get", 208},
        {"type_layer_commands", type_layer_commands, 6, "type.create", "type.fonts", 212},
        {"shape_path_commands", shape_path_commands, 38, "shape.create", "layer.vectorMask.info", 221},
        {"path_edit_commands", path_edit_commands, 7, "path.moveAnchors", "path.convertPoint", 259},
        {"select_subject_commands", select_subject_commands, 5, "select.quick", "select.focusArea", 266},
        {"clipboard_guide_commands", clipboard_guide_commands, 19, "edit.cut", "view.clearGuides", 274},
        {"color_profile_commands", color_profile_commands, 8, "edit.assignProfile", "view.gamutWarning", 293},
        {"brush_tool_commands", brush_tool_commands, 9, "paint.pencil", "tools.setBrush", 301},
        {"brush_preset_commands", brush_preset_commands, 5, "brush.presets.rename", "brush.presets.deleteGroup", 310},
        {"retouch_commands", retouch_commands, 12, "paint.cloneStamp", "paint.historyBrush", 320},
        {"image_menu_commands", image_menu_commands, 12, "image.imageSize", "image.duplicate", 332},
        {"select_menu_commands", select_menu_commands, 10, "select.magicWand", "select.lasso", 344},
        {"edit_image_commands", edit_image_commands, 32, "edit.stroke", "filter.render.differenceClouds", 359},
        {"file_menu_commands", file_menu_commands, 21, "file.closeAll", "view.clearCanvasGuides", 391},
        {"type_option_commands", type_option_commands, 31, "type.antiAlias.none", "type.loadDefaultTypeStyles", 412},
        {"type_style_commands", type_style_commands, 18, "type.characterStyle.new", "type.paragraphStyle.list", 443},
        {"smart_object_commands", smart_object_commands, 23, "layer.smartObjects.convertToSmartObject", "layer.smartFilter.move", 466},
        {"multi_layer_commands", multi_layer_commands, 24, "select.allLayers", "layer.renameLayer", 489},
        {"preference_commands", preference_commands, 24, "prefs.get", "edit.toolbar", 514},
        {"edit_menu_commands", edit_menu_commands, 13, "edit.fade", "edit.presets.exportImportPresets", 538},
        {"quick_fill_commands", quick_fill_commands, 4, "edit.fillForeground", "edit.fillBackgroundPreserve", 551},
        {"brush_step_commands", brush_step_commands, 4, "tools.decreaseBrushSize", "tools.increaseBrushHardness", 555},
        {"lens_commands", lens_commands, 4, "filter.lensCorrection", "file.automate.lensCorrection", 566},
        {"channel_commands", channel_commands, 26, "select.saveSelection", "channel.target.slot9", 571},
        {"adjustment_more_commands", adjustment_more_commands, 5, "image.adjustments.shadowsHighlights", "image.adjustments.colorLookup.list", 597},
        {"layer_menu_commands", layer_menu_commands, 28, "layer.layerMask.apply", "layer.exportAs", 602},
        {"image_mode_commands", image_mode_commands, 5, "image.rotation.arbitrary", "image.mode.duotone", 630},
        {"pattern_commands", pattern_commands, 8, "edit.definePattern", "brush.texturePattern", 636},
        {"warp_commands", warp_commands, 7, "edit.transform.warp", "edit.transform.warpGrid", 644},
        {"layer_comp_commands", layer_comp_commands, 14, "layerComp.new", "file.export.layerCompsToFiles", 651},
        {"artboard_commands", artboard_commands, 7, "layer.new.artboard", "file.export.artboardsToPdf", 665},
        {"distort_commands", distort_commands, 5, "filter.liquify", "layer.smartObjects.perspectiveWarp", 672},
        {"measurement_commands", measurement_commands, 18, "image.analysis.setMeasurementScale", "measurementLog.export", 677},
        {"note_commands", note_commands, 5, "notes.add", "file.import.notes", 695},
        {"proof_commands", proof_commands, 9, "view.proofSetup.workingCyanPlate", "view.thirtyTwoBitPreviewOptions", 700},
        {"preset_library_commands", preset_library_commands, 32, "gradient.presets.list", "cloneSource.overlay", 709},
        {"slice_commands", slice_commands, 10, "slice.new", "view.clearSlices", 744},
        {"web_export_commands", web_export_commands, 4, "file.export.saveForWebLegacy", "file.generate.imageAssets", 754},
        {"script_commands", script_commands, 6, "file.automate.contactSheetII", "file.scripts.scriptEventsManager", 758},
        {"print_commands", print_commands, 4, "file.print", "file.export.pathsToIllustrator", 764},
        {"layer_navigation_commands", layer_navigation_commands, 6, "layer.selectAbove", "layer.addBelowToSelection", 769},
        {"plugin_commands", plugin_commands, 5, "plugin.list", "plugin.run", 808},
        {"action_commands", action_commands, 6, "actions.list", "actions.delete", 816},
    };
    return kPlans;
}

}  // namespace lf::commands::test
