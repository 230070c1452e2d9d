// Select › Modify: Border, Smooth, Expand and Contract of the selection. Each
// works over the selection's bounds grown by the operation's reach and clipped
// to the canvas, never over the whole canvas: outside that area every kind
// gives 0, so the result equals the canvas-wide one.

#include <cmath>

#include <fmt/format.h>

#include "commands/params/param_decl.h"
#include "commands/select/pixel_selection.h"
#include "engine/engine.h"
#include "ops/select/distance_transform.h"
#include "ops/select/feather_mask.h"
#include "ops/select/smooth_mask.h"

namespace lf::commands {
namespace {

namespace sel = ops::select;

struct ModifyParams {
    std::optional<double> radius;
};

struct ModifyKind {
    std::string_view word;
    int limit;
    std::string_view shown;
    std::string_view label;
};

constexpr ModifyKind kKinds[] = {
    {"border", 200, "1..200", "Border Selection"},
    {"smooth", 500, "1..500", "Smooth Selection"},
    {"expand", 500, "1..500", "Expand Selection"},
    {"contract", 500, "1..500", "Contract Selection"},
    {"feather", 1000, "0.1..1000", "Feather Selection"},
};

const ModifyKind* kind_of(std::string_view word) {
    for (const ModifyKind& k : kKinds)
        if (k.word == word) return &k;
    return nullptr;
}

// Radius: any JSON number, 1 when absent or of another type.
std::span<const params::Field<ModifyParams>> modify_fields(const ModifyKind& kind) {
    static const params::Field<ModifyParams> border[] = {
        {{.name = "radius", .type = params::ParamType::Coordinate, .shown = "1..200", .fallback = "1"},
         &ModifyParams::radius}};
    static const params::Field<ModifyParams> other[] = {
        {{.name = "radius", .type = params::ParamType::Coordinate, .shown = "1..500", .fallback = "1"},
         &ModifyParams::radius}};
    static const params::Field<ModifyParams> feather[] = {
        {{.name = "radius", .type = params::ParamType::Coordinate, .shown = "0.1..1000", .fallback = "1"},
         &ModifyParams::radius}};
    if (kind.limit == 200) return border;
    if (kind.limit == 1000) return feather;
    return other;
}

}  // namespace

const std::string& modify_schema(std::string_view word) {
    static const std::string border = params::schema_text(modify_fields(kKinds[0]));
    static const std::string other = params::schema_text(modify_fields(kKinds[2]));
    static const std::string feather = params::schema_text(modify_fields(kKinds[4]));
    return word == "border" ? border : word == "feather" ? feather : other;
}

CommandResult run_modify_selection(Engine& engine, const Json& params, std::string_view word) {
    const ModifyKind* kind = kind_of(word);
    if (!kind) return std::unexpected(CommandError::failed(fmt::format("unknown selection change {}", word)));
    const std::string cmd = fmt::format("select.modify.{}", word);
    auto p = params::read_params<ModifyParams>(cmd, modify_fields(*kind), params);
    if (!p) return std::unexpected(std::move(p.error()));
    float radius = narrow_to_f32(p->radius.value_or(1.0));
    if (!std::isfinite(radius) || radius > static_cast<float>(kind->limit))
        return std::unexpected(
            CommandError::invalid_params(cmd, fmt::format("radius must be a number in 0..{}", kind->limit)));
    radius = std::max(radius, 0.0f);
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    const doc::Document& doc = state->doc();
    const geom::Rect canvas = doc.canvas_rect();
    const geom::Rect bounds = doc.selection ? doc.selection->content_bounds().intersect(canvas) : geom::Rect{};
    const std::int64_t reach = word == "smooth"    ? static_cast<std::int64_t>(sel::smooth_box_radius(radius)) + 1
                               : word == "feather" ? sel::feather_margin(radius)
                                                   : static_cast<std::int64_t>(std::ceil(radius)) + 2;
    const geom::Rect area = sel::grown_rect(bounds, reach).intersect(canvas);
    // Coverage, seeds, two distance fields and the result.
    if (auto room = check_selection_memory(area, 24); !room) return std::unexpected(std::move(room.error()));
    const std::vector<float> cov = sel::selection_coverage_in_rect(doc.selection, area);
    const std::size_t w = static_cast<std::size_t>(area.width()), h = static_cast<std::size_t>(area.height());
    std::vector<float> out;
    if (word == "expand") out = sel::expand_mask(cov, w, h, radius);
    else if (word == "contract") out = sel::contract_mask(cov, w, h, radius);
    else if (word == "border") out = sel::border_mask(cov, w, h, radius);
    else if (word == "smooth") out = sel::smooth_mask(cov, w, h, radius);
    else out = sel::feather_mask(cov, w, h, radius);
    return apply_selection_mask(engine, std::string(kind->label), area, out, sel::SelectionMode::Replace);
}

CommandResult run_modify_border(Engine& engine, const Json& params) { return run_modify_selection(engine, params, "border"); }
CommandResult run_modify_expand(Engine& engine, const Json& params) { return run_modify_selection(engine, params, "expand"); }
CommandResult run_modify_contract(Engine& engine, const Json& params) {
    return run_modify_selection(engine, params, "contract");
}
CommandResult run_modify_smooth(Engine& engine, const Json& params) { return run_modify_selection(engine, params, "smooth"); }
CommandResult run_modify_feather(Engine& engine, const Json& params) {
    return run_modify_selection(engine, params, "feather");
}

}  // namespace lf::commands
