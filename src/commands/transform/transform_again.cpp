#include "commands/transform/transform_again.h"

#include "engine/engine.h"
#include "geom/homography.h"
#include "engine/json_util.h"
#include "commands/layer/layer_tree_ops.h"
#include "engine/params.h"

namespace lf::commands {

namespace {

CommandError cannot_repeat() { return CommandError::failed("the last transform can't be repeated"); }

}  // namespace

CommandResult transform_again_params(const Engine& engine) {
    const CommandLogEntry* last = nullptr;
    for (auto it = engine.command_log.rbegin(); it != engine.command_log.rend(); ++it) {
        if (it->command == "edit.transform") {
            last = &*it;
            break;
        }
    }
    if (!last) return std::unexpected(CommandError::failed("there is no transform to repeat"));
    const Json& old = last->params;
    Json out = Json::object();
    const Json& interpolation = json_member(old, "interpolation");
    out["interpolation"] = old.is_object() && old.contains("interpolation") ? interpolation : Json("bicubic");
    const bool has_rect = old.is_object() && old.contains("rect");
    const bool has_quad = old.is_object() && old.contains("quad");
    if (has_rect && has_quad) {
        const Json& rect = old["rect"];
        const Json& quad = old["quad"];
        const std::vector<double> r = rect.is_array() ? collect_json_numbers(rect) : std::vector<double>{};
        if (r.size() != 4 || !quad.is_array() || quad.size() != 4) return std::unexpected(cannot_repeat());
        std::array<geom::Point, 4> corners{};
        for (std::size_t i = 0; i < 4; ++i) {
            const std::vector<double> xy = quad[i].is_array() ? collect_json_numbers(quad[i]) : std::vector<double>{};
            if (xy.size() < 2) return std::unexpected(cannot_repeat());
            corners[i] = {xy[0], xy[1]};
        }
        const auto h = geom::quad_homography_from_rect(r[0], r[1], r[2], r[3], corners);
        if (!h) return std::unexpected(cannot_repeat());
        const DocState* state = engine.active();
        if (!state) return std::unexpected(CommandError::no_active_document());
        const doc::Layer* layer = state->active_layer ? state->doc().layer(*state->active_layer) : nullptr;
        if (!layer) return std::unexpected(CommandError::failed("no active layer"));
        const auto bounds = layer_pixel_bounds(*layer);
        if (!bounds) return std::unexpected(CommandError::failed("nothing to transform"));
        const double x0 = bounds->x0, y0 = bounds->y0, x1 = bounds->x1, y1 = bounds->y1;
        Json mapped = Json::array();
        for (const geom::Point p : {geom::Point{x0, y0}, geom::Point{x1, y0}, geom::Point{x1, y1}, geom::Point{x0, y1}}) {
            const geom::Point q = geom::apply_homography(*h, p);
            mapped.push_back(Json::array({q.x, q.y}));
        }
        out["rect"] = Json::array({x0, y0, x1, y1});
        out["quad"] = std::move(mapped);
        return out;
    }
    if (old.is_object() && old.contains("matrix")) {
        out["matrix"] = old["matrix"];
        return out;
    }
    return std::unexpected(cannot_repeat());
}

CommandResult run_transform_again(Engine& engine, const Json&) {
    auto params = transform_again_params(engine);
    if (!params) return params;
    return engine.execute_and_wait("edit.transform", std::move(*params));
}

CommandResult run_transform_again_copy(Engine& engine, const Json&) {
    auto params = transform_again_params(engine);
    if (!params) return params;
    const DocState* state = engine.active();
    if (!state || !state->active_layer) return std::unexpected(CommandError::failed("no active layer"));
    auto duplicated = engine.execute_and_wait("layer.duplicate", Json{{"layer", *state->active_layer}});
    if (!duplicated) return duplicated;
    auto transformed = engine.execute_and_wait("edit.transform", std::move(*params));
    DocState* after = engine.active();
    if (!transformed) {
        engine.undo();
        if (after) after->history.redo_states.clear();
        return transformed;
    }
    if (!after) return std::unexpected(CommandError::no_active_document());
    after->history.pop_last();
    after->history.relabel_current("Transform Again");
    return transformed;
}

}  // namespace lf::commands
