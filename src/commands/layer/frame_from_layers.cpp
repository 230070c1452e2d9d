#include "commands/layer/frame_from_layers.h"

#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "commands/layer/layer_create.h"
#include "commands/layer/layer_tree_ops.h"

namespace lf::commands {

namespace {

// Takes the grouping back after a later part failed: undo it and leave no redo step.
CommandError roll_back(Engine& engine, CommandError error) {
    if (engine.undo()) {
        if (DocState* d = engine.active()) d->history.redo_states.clear();
    }
    return error;
}

}  // namespace

std::expected<void, std::string> can_frame_layers(const Engine& engine) {
    if (!engine.active()) return std::unexpected(std::string("no document open"));
    return needs_selected_layer(engine);
}

CommandResult run_frame_from_layers(Engine& engine, const Json& params) {
    Json inner = Json::object();
    if (params.is_object() && params.contains("name")) inner["name"] = params["name"];
    auto grouped = engine.execute_and_wait("layer.new.groupFromLayers", std::move(inner));
    if (!grouped) return std::unexpected(std::move(grouped.error()));
    const auto group_id = json_index(json_member(*grouped, "layer"));
    if (!grouped->is_object() || !group_id) {
        return std::unexpected(roll_back(engine, CommandError::failed("grouping did not return a layer")));
    }
    DocState* d = engine.active();
    if (!d) return std::unexpected(roll_back(engine, CommandError::no_active_document()));
    const doc::Layer* group = d->doc().layer(*group_id);
    if (!group) return std::unexpected(roll_back(engine, CommandError::no_such_layer(*group_id)));

    geom::Rect frame = d->doc().canvas_rect();
    if (const auto bounds = layer_pixel_bounds(*group)) frame = *bounds;
    const std::int64_t width = std::max<std::int64_t>(0, std::int64_t{frame.x1} - frame.x0);
    const std::int64_t height = std::max<std::int64_t>(0, std::int64_t{frame.y1} - frame.y0);

    doc::Document copy = d->doc();
    doc::LayerMask mask = doc::LayerMask::hide_all();
    if (width > 0 && height > 0) {
        mask.surface.fill_rect(frame, std::vector<float>{1.0f});
        mask.surface.prune_default_tiles();
    }
    if (!copy.edit_layer(*group_id, [&](doc::Layer& layer) { layer.mask = std::move(mask); })) {
        return std::unexpected(roll_back(engine, CommandError::no_such_layer(*group_id)));
    }
    commit_document_edit(engine, *d, std::move(copy), d->active_layer, "Frame from Layers");
    // One step for both changes: the grouping's state goes, and the step that
    // remains (from before the grouping) carries this command's label.
    d->history.pop_last();
    return Json{{"layer", *group_id}, {"frame", Json::array({frame.x0, frame.y0, width, height})}};
}

}  // namespace lf::commands
