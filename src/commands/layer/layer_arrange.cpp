#include "commands/layer/layer_arrange.h"

#include <fmt/format.h>

#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "commands/layer/layer_tree_ops.h"
#include "commands/params/layer_only.h"
#include "commands/table.h"
#include "engine/layer_param.h"
#include "engine/preconditions.h"

namespace lf::commands {

namespace {

// Keeps a runaway loop in check; no sibling list is this long in practice.
constexpr int kMaxArrangeMoves = 10000;

CommandError cannot_move() { return CommandError::failed("layer can't move further"); }

}  // namespace

CommandResult arrange_layers(Engine& engine, const Json& params, std::int32_t step) {
    auto id = params::layer_or_active("layer.arrange", engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    const std::int32_t direction = step > 0 ? 1 : -1;
    if (!copy.move_layer_by(*id, direction)) return std::unexpected(cannot_move());
    if (step == kArrangeToFront || step == kArrangeToBack) {
        for (int moves = 1; moves < kMaxArrangeMoves && copy.move_layer_by(*id, direction); ++moves) {
        }
    }
    commit_document_edit(engine, *d, std::move(copy), d->active_layer, "Arrange");
    return Json(nullptr);
}

CommandResult run_arrange_bring_forward(Engine& engine, const Json& params) { return arrange_layers(engine, params, 1); }
CommandResult run_arrange_send_backward(Engine& engine, const Json& params) { return arrange_layers(engine, params, -1); }
CommandResult run_arrange_bring_to_front(Engine& engine, const Json& params) {
    return arrange_layers(engine, params, kArrangeToFront);
}
CommandResult run_arrange_send_to_back(Engine& engine, const Json& params) {
    return arrange_layers(engine, params, kArrangeToBack);
}

std::vector<CommandDescriptor> arrange_commands() {
    const std::string& schema = params::layer_only_schema();
    const families::Row rows[] = {
        {.id = "layer.arrange.bringForward", .title = "Bring Forward", .menu = "Layer › Arrange", .shortcut = "Cmd+]",
         .schema = schema, .check = needs_active_layer, .run = run_arrange_bring_forward},
        {.id = "layer.arrange.sendBackward", .title = "Send Backward", .menu = "Layer › Arrange", .shortcut = "Cmd+[",
         .schema = schema, .check = needs_active_layer, .run = run_arrange_send_backward},
        {.id = "layer.arrange.bringToFront", .title = "Bring to Front", .menu = "Layer › Arrange",
         .shortcut = "Cmd+Shift+]", .schema = schema, .check = needs_active_layer, .run = run_arrange_bring_to_front},
        {.id = "layer.arrange.sendToBack", .title = "Send to Back", .menu = "Layer › Arrange",
         .shortcut = "Cmd+Shift+[", .schema = schema, .check = needs_active_layer, .run = run_arrange_send_to_back},
    };
    return families::build(rows);
}

std::expected<void, std::string> needs_two_layers(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d || d->selected_layers_in_order().size() < 2) return std::unexpected(std::string("select two or more layers"));
    return {};
}

CommandResult run_arrange_reverse(Engine& engine, const Json&) {
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    const std::vector<doc::LayerId> selected = d->selected_layers_in_order();
    const std::vector<doc::LayerId> ids = layer_paths_for_ids(d->doc(), selected);
    if (ids.size() < 2) return std::unexpected(CommandError::failed("select two or more layers to reverse"));
    doc::Document copy = d->doc();
    std::vector<doc::IndexPath> paths;
    std::vector<doc::Layer> layers;
    for (doc::LayerId id : ids) {
        auto path = copy.layer_path(id);
        if (!path) return std::unexpected(CommandError::no_such_layer(id));
        layers.push_back(*copy.layer_at(*path));
        paths.push_back(std::move(*path));
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        doc::Layer incoming = layers[layers.size() - 1 - i];
        const bool written = copy.edit_layer_at(paths[i], [&](doc::Layer& slot) { slot = std::move(incoming); });
        if (!written) return std::unexpected(CommandError::failed("layer tree changed"));
    }
    commit_document_edit(engine, *d, std::move(copy), d->active_layer, "Reverse");
    return Json(nullptr);
}

CommandResult run_layer_move_to(Engine& engine, const Json& params) {
    auto moved = layer_param_or_active(engine, params);
    if (!moved) return std::unexpected(std::move(moved.error()));
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    const auto target_value = json_index(json_member(params, "target"));
    if (!target_value) return std::unexpected(CommandError::invalid_params("layer.moveTo", "missing `target`"));
    const auto target = static_cast<doc::LayerId>(*target_value);
    const Json& position_value = json_member(params, "position");
    const std::string position = position_value.is_string() ? position_value.get<std::string>() : std::string("above");
    if (target == *moved) return Json(nullptr);

    doc::Document copy = d->doc();
    if (const doc::Layer* m = copy.layer(*moved); m && m->is_group() && subtree_contains(*m, target)) {
        return std::unexpected(CommandError::failed("can't move a group into itself"));
    }
    std::optional<doc::Layer> layer = copy.remove_layer(*moved);
    if (!layer) return std::unexpected(CommandError::no_such_layer(*moved));
    const auto target_path = copy.layer_path(target);
    if (!target_path) return std::unexpected(CommandError::no_such_layer(target));
    if (position == "into") {
        if (!copy.layer_at(*target_path)->is_group()) return std::unexpected(CommandError::failed("target is not a group"));
        copy.edit_layer_at(*target_path, [&](doc::Layer& group) {
            group.edit_children([&](doc::LayerList& children) { children.push_back(std::move(*layer)); });
        });
    } else {
        const std::size_t at = target_path->back() + (position == "below" ? 0 : 1);
        const bool placed =
            copy.edit_list_of(*target_path, [&](doc::LayerList& list) { list.insert(at, std::move(*layer)); });
        if (!placed) return std::unexpected(CommandError::failed("target's parent is not a group"));
    }
    if (copy.max_group_depth() > doc::kMaxGroupDepth) {
        return std::unexpected(CommandError::failed(
            fmt::format("{} would nest layers deeper than {} groups", "Reorder Layer", doc::kMaxGroupDepth)));
    }
    commit_document_edit(engine, *d, std::move(copy), *moved, "Reorder Layers");
    return Json(nullptr);
}

CommandResult run_wia_support(Engine&, const Json&) {
    return Json{{"available", true}, {"devices", Json::array()}, {"note", "WIA device enumeration not yet wired"}};
}

}  // namespace lf::commands
