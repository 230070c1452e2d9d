#pragma once
// The descriptor tables of the command families. Each function returns a
// fresh list of descriptors in its table's order; the registry builder appends
// them in the order declared here, between its own core rows. Descriptor texts
// live in static storage for the whole process.

#include <array>
#include <string_view>
#include <vector>

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// One kind of adjustment that has both a new-adjustment-layer command and a
// destructive Image › Adjustments command.
struct AdjustmentKind {
    std::string_view key;       // the identifier suffix and the `__kind` parameter
    std::string_view title;
    std::string_view shortcut = {};  // of the image.adjustments.* command; empty: none
    std::string_view schema;    // shared by both commands
};

extern const std::array<AdjustmentKind, 16> ADJUSTMENT_KINDS;

// Two descriptors per adjustment kind, in ADJUSTMENT_KINDS order:
// layer.newAdjustmentLayer.<key> then image.adjustments.<key>. Their
// identifiers are made once and kept for the process.
std::vector<CommandDescriptor> generated_adjustment_commands();

std::vector<CommandDescriptor> layer_style_commands();
std::vector<CommandDescriptor> filter_menu_commands();
std::vector<CommandDescriptor> filter_more_commands();
std::vector<CommandDescriptor> filter_gallery_commands();
std::vector<CommandDescriptor> gradient_fill_commands();
std::vector<CommandDescriptor> type_layer_commands();
std::vector<CommandDescriptor> shape_path_commands();
std::vector<CommandDescriptor> path_edit_commands();  // the seven path-edit commands, schema texts made once
std::vector<CommandDescriptor> select_subject_commands();
std::vector<CommandDescriptor> clipboard_guide_commands();
std::vector<CommandDescriptor> color_profile_commands();
std::vector<CommandDescriptor> brush_tool_commands();
std::vector<CommandDescriptor> brush_preset_commands();
std::vector<CommandDescriptor> retouch_commands();
std::vector<CommandDescriptor> image_menu_commands();
std::vector<CommandDescriptor> select_menu_commands();
std::vector<CommandDescriptor> edit_image_commands();
std::vector<CommandDescriptor> file_menu_commands();
std::vector<CommandDescriptor> type_option_commands();
std::vector<CommandDescriptor> type_style_commands();
std::vector<CommandDescriptor> smart_object_commands();
std::vector<CommandDescriptor> multi_layer_commands();
std::vector<CommandDescriptor> preference_commands();
std::vector<CommandDescriptor> edit_menu_commands();
std::vector<CommandDescriptor> quick_fill_commands();
std::vector<CommandDescriptor> brush_step_commands();
std::vector<CommandDescriptor> lens_commands();
std::vector<CommandDescriptor> channel_commands();
std::vector<CommandDescriptor> adjustment_more_commands();
std::vector<CommandDescriptor> layer_menu_commands();
std::vector<CommandDescriptor> image_mode_commands();
std::vector<CommandDescriptor> pattern_commands();
std::vector<CommandDescriptor> warp_commands();
std::vector<CommandDescriptor> layer_comp_commands();
std::vector<CommandDescriptor> artboard_commands();
std::vector<CommandDescriptor> distort_commands();
std::vector<CommandDescriptor> measurement_commands();
std::vector<CommandDescriptor> note_commands();
std::vector<CommandDescriptor> proof_commands();
// The preset libraries: the six tables below, joined in this order.
std::vector<CommandDescriptor> preset_library_commands();
std::vector<CommandDescriptor> gradient_preset_commands();
std::vector<CommandDescriptor> pattern_preset_commands();
std::vector<CommandDescriptor> style_preset_commands();
std::vector<CommandDescriptor> shape_preset_commands();
std::vector<CommandDescriptor> tool_preset_commands();
std::vector<CommandDescriptor> clone_source_commands();
std::vector<CommandDescriptor> slice_commands();
std::vector<CommandDescriptor> web_export_commands();
std::vector<CommandDescriptor> script_commands();
std::vector<CommandDescriptor> print_commands();
std::vector<CommandDescriptor> layer_navigation_commands();
std::vector<CommandDescriptor> plugin_commands();
std::vector<CommandDescriptor> action_commands();

}  // namespace lf::commands
