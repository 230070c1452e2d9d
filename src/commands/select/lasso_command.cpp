// select.lasso: the closed polygon of a lasso gesture merged into the
// selection. The mask covers only the polygon's box clipped to the canvas.

#include <cmath>

#include "commands/select/pixel_selection.h"
#include "engine/engine.h"
#include "ops/select/feather_mask.h"
#include "ops/select/lasso_mask.h"

namespace lf::commands {

namespace sel = ops::select;

CommandResult run_lasso(Engine& engine, const Json& params) {
    std::vector<sel::LassoPoint> points;
    if (params.is_object()) {
        const auto it = params.find("points");
        if (it != params.end() && it->is_array()) {
            for (const Json& p : *it) {
                if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) continue;
                points.push_back({narrow_to_f32(p[0].get<double>()), narrow_to_f32(p[1].get<double>())});
            }
        }
    }
    if (points.size() < 3) return std::unexpected(CommandError::invalid_params("select.lasso", "needs at least 3 points"));
    bool anti_alias = true;
    float feather = 0;
    if (params.contains("antiAlias") && params["antiAlias"].is_boolean()) anti_alias = params["antiAlias"].get<bool>();
    if (params.contains("feather") && params["feather"].is_number()) feather = narrow_to_f32(params["feather"].get<double>());
    const sel::SelectionMode mode = parse_selection_mode(params);
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    const geom::Rect canvas = state->doc().canvas_rect();
    geom::Rect area = sel::lasso_bounds(points, canvas);
    if (feather > 0) area = sel::grown_rect(area, sel::feather_margin(feather)).intersect(canvas);
    // Coverage, the feathered copy and its row buffer.
    if (auto room = check_selection_memory(area, 16); !room) return std::unexpected(std::move(room.error()));
    std::vector<float> cov = sel::lasso_mask(points, area, anti_alias);
    if (feather > 0)
        cov = sel::feather_mask(cov, static_cast<std::size_t>(area.width()), static_cast<std::size_t>(area.height()),
                                feather);
    return apply_selection_mask(engine, "Lasso", area, cov, mode);
}

}  // namespace lf::commands
