// Commands on the selected layers as a set: selecting, linking, aligning,
// distributing, merging, reversing, grouping, locking and renaming.

#include "commands/families.h"
#include "commands/table.h"
#include "commands/layer/layer_arrange.h"
#include "commands/layer/layer_create.h"
#include "commands/layer/layer_merge.h"
#include "commands/layer/layer_links.h"
#include "engine/preconditions.h"
#include "commands/layer/layer_align.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "select.allLayers", .title = "All Layers", .menu = "Select", .shortcut = "Cmd+Alt+A",
     .schema = R"({})", .check = needs_document, .run = run_select_all_layers},
    {.id = "select.deselectLayers", .title = "Deselect Layers", .menu = "Select",
     .schema = R"({})", .check = needs_selected_layer, .run = run_deselect_layers},
    {.id = "select.findLayers", .title = "Find Layers", .menu = "Select", .precondition = "needs_document", .shortcut = "Cmd+Alt+Shift+F",
     .schema = R"({"name":str (case-insensitive substring)})"},
    {.id = "layer.selectLinkedLayers", .title = "Select Linked Layers", .menu = "Layer",
     .schema = R"({})", .check = needs_linked_selection, .run = run_select_linked_layers},
    {.id = "layer.linkLayers", .title = "Link Layers", .menu = "Layer",
     .schema = R"({} (toggles: unlinks when the selection is already one link group))", .check = needs_linkable_selection, .run = run_link_layers},
    {.id = "layer.align.topEdges", .title = "Top Edges", .menu = "Layer › Align",
     .schema = R"({"to":"auto|layers|selection|canvas"="auto"} (auto: the selection bounds with one layer and an active selection, else the selected layers' bounds))", .check = needs_document_and_selected_layer, .run = run_align_top_edges},
    {.id = "layer.align.verticalCenters", .title = "Vertical Centers", .menu = "Layer › Align",
     .schema = R"({"to":"auto|layers|selection|canvas"="auto"} (auto: the selection bounds with one layer and an active selection, else the selected layers' bounds))", .check = needs_document_and_selected_layer, .run = run_align_vertical_centers},
    {.id = "layer.align.bottomEdges", .title = "Bottom Edges", .menu = "Layer › Align",
     .schema = R"({"to":"auto|layers|selection|canvas"="auto"} (auto: the selection bounds with one layer and an active selection, else the selected layers' bounds))", .check = needs_document_and_selected_layer, .run = run_align_bottom_edges},
    {.id = "layer.align.leftEdges", .title = "Left Edges", .menu = "Layer › Align",
     .schema = R"({"to":"auto|layers|selection|canvas"="auto"} (auto: the selection bounds with one layer and an active selection, else the selected layers' bounds))", .check = needs_document_and_selected_layer, .run = run_align_left_edges},
    {.id = "layer.align.horizontalCenters", .title = "Horizontal Centers", .menu = "Layer › Align",
     .schema = R"({"to":"auto|layers|selection|canvas"="auto"} (auto: the selection bounds with one layer and an active selection, else the selected layers' bounds))", .check = needs_document_and_selected_layer, .run = run_align_horizontal_centers},
    {.id = "layer.align.rightEdges", .title = "Right Edges", .menu = "Layer › Align",
     .schema = R"({"to":"auto|layers|selection|canvas"="auto"} (auto: the selection bounds with one layer and an active selection, else the selected layers' bounds))", .check = needs_document_and_selected_layer, .run = run_align_right_edges},
    {.id = "layer.distribute.topEdges", .title = "Top Edges", .menu = "Layer › Distribute",
     .schema = R"({})", .check = needs_three_layers, .run = run_distribute_top_edges},
    {.id = "layer.distribute.verticalCenters", .title = "Vertical Centers", .menu = "Layer › Distribute",
     .schema = R"({})", .check = needs_three_layers, .run = run_distribute_vertical_centers},
    {.id = "layer.distribute.bottomEdges", .title = "Bottom Edges", .menu = "Layer › Distribute",
     .schema = R"({})", .check = needs_three_layers, .run = run_distribute_bottom_edges},
    {.id = "layer.distribute.leftEdges", .title = "Left Edges", .menu = "Layer › Distribute",
     .schema = R"({})", .check = needs_three_layers, .run = run_distribute_left_edges},
    {.id = "layer.distribute.horizontalCenters", .title = "Horizontal Centers", .menu = "Layer › Distribute",
     .schema = R"({})", .check = needs_three_layers, .run = run_distribute_horizontal_centers},
    {.id = "layer.distribute.rightEdges", .title = "Right Edges", .menu = "Layer › Distribute",
     .schema = R"({})", .check = needs_three_layers, .run = run_distribute_right_edges},
    {.id = "layer.distribute.horizontally", .title = "Horizontally", .menu = "Layer › Distribute",
     .schema = R"({} (equal horizontal gaps))", .check = needs_three_layers, .run = run_distribute_horizontally},
    {.id = "layer.distribute.vertically", .title = "Vertically", .menu = "Layer › Distribute",
     .schema = R"({} (equal vertical gaps))", .check = needs_three_layers, .run = run_distribute_vertically},
    {.id = "layer.mergeLayers", .title = "Merge Layers", .menu = "Layer", .shortcut = "Cmd+E",
     .schema = R"({} (one layer selected: Merge Down))", .check = needs_selected_layer, .run = run_merge_layers},
    {.id = "layer.arrange.reverse", .title = "Reverse", .menu = "Layer › Arrange",
     .schema = R"({})", .check = needs_two_layers, .run = run_arrange_reverse},
    {.id = "layer.new.groupFromLayers", .title = "Group from Layers…", .menu = "Layer › New",
     .schema = R"({"name":str?})", .check = needs_selected_layer, .run = run_group_layers},
    {.id = "layer.lockLayers", .title = "Lock Layers…", .menu = "Layer", .precondition = "needs_selected_layer",
     .schema = R"({"transparency":bool?,"pixels":bool?,"position":bool?,"artboard":bool?,"all":bool?} (none given: toggle lock all))"},
    {.id = "layer.renameLayer", .title = "Rename Layer", .menu = "Layer", .precondition = "needs_selected_layer",
     .schema = R"({"layer":id?,"name":str})"},
};

}  // namespace

std::vector<CommandDescriptor> multi_layer_commands() { return families::build(kRows); }

}  // namespace lf::commands
