#include "commands/view/guides.h"

#include "commands/params/param_decl.h"
#include "commands/table.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/preconditions.h"

namespace lf::commands {

namespace {

struct GuideParams {
    std::string_view orientation;
    std::optional<double> position;
    std::optional<std::uint64_t> index;
};

using GuideField = params::Field<GuideParams>;
using params::ParamType;

const GuideField kOrientation{
    {.name = "orientation", .type = ParamType::Choice, .shown = R"("horizontal|vertical")"}, &GuideParams::orientation};
const GuideField kPosition{{.name = "position", .type = ParamType::Coordinate, .shown = "px"}, &GuideParams::position};
const GuideField kIndex{{.name = "index", .type = ParamType::Index, .shown = "n"}, &GuideParams::index};

const GuideField kNewGuide[] = {kOrientation, kPosition};
const GuideField kMoveGuide[] = {kOrientation, kIndex, kPosition};
const GuideField kDeleteGuide[] = {kOrientation, kIndex};
const std::span<const GuideField> kClearGuides{};

std::span<const GuideField> declaration(std::string_view operation) {
    if (operation == "new") return kNewGuide;
    if (operation == "move") return kMoveGuide;
    if (operation == "delete") return kDeleteGuide;
    return kClearGuides;
}

const char* command_id(std::string_view operation) {
    if (operation == "new") return "view.newGuide";
    if (operation == "move") return "view.moveGuide";
    if (operation == "delete") return "view.deleteGuide";
    return "view.clearGuides";
}

}  // namespace

CommandResult run_guides(Engine& engine, const Json& params, std::string_view operation) {
    auto read = params::read_params<GuideParams>(command_id(operation), declaration(operation), params);
    if (!read) return std::unexpected(std::move(read.error()));
    const bool vertical = read->orientation == "vertical";
    const std::optional<double> position = read->position;
    const std::optional<std::uint64_t> index = read->index;
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    std::vector<float>& list = vertical ? copy.guides.vertical : copy.guides.horizontal;
    const auto missing_position = [] { return std::unexpected(CommandError::failed("missing `position`")); };
    const auto no_such_guide = [] { return std::unexpected(CommandError::failed("no such guide")); };
    std::string label;
    if (operation == "new") {
        if (!position) return missing_position();
        list.push_back(static_cast<float>(*position));
        label = "New Guide";
    } else if (operation == "move") {
        if (!index || *index >= list.size()) return no_such_guide();
        if (!position) return missing_position();
        list[*index] = static_cast<float>(*position);
        label = "Move Guide";
    } else if (operation == "delete") {
        if (!index || *index >= list.size()) return no_such_guide();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(*index));
        label = "Delete Guide";
    } else {
        copy.guides.horizontal.clear();
        copy.guides.vertical.clear();
        label = "Clear Guides";
    }
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, std::move(label));
    return Json(nullptr);
}

CommandResult run_new_guide(Engine& engine, const Json& params) { return run_guides(engine, params, "new"); }
CommandResult run_move_guide(Engine& engine, const Json& params) { return run_guides(engine, params, "move"); }
CommandResult run_delete_guide(Engine& engine, const Json& params) { return run_guides(engine, params, "delete"); }
CommandResult run_clear_guides(Engine& engine, const Json& params) { return run_guides(engine, params, "clear"); }

std::vector<CommandDescriptor> guide_commands() {
    // Generated once; the descriptors view them for the life of the process.
    static const std::string new_schema = params::schema_text<GuideParams>(kNewGuide);
    static const std::string move_schema = params::schema_text<GuideParams>(kMoveGuide);
    static const std::string delete_schema = params::schema_text<GuideParams>(kDeleteGuide);
    static const std::string clear_schema = params::schema_text<GuideParams>(kClearGuides);
    constexpr CommandTraits view_state{.busy_exempt = true, .floating = FloatingRule::Keep};
    const families::Row rows[] = {
        {.id = "view.newGuide", .title = "New Guide…", .menu = "View", .schema = new_schema,
         .check = needs_document, .run = run_new_guide},
        {.id = "view.moveGuide", .title = "Move Guide", .schema = move_schema, .check = needs_document,
         .run = run_move_guide},
        {.id = "view.deleteGuide", .title = "Delete Guide", .schema = delete_schema, .check = needs_document,
         .run = run_delete_guide},
        {.id = "view.clearGuides", .title = "Clear Guides", .menu = "View", .schema = clear_schema,
         .check = needs_document, .run = run_clear_guides},
    };
    return families::build(rows, view_state);
}

}  // namespace lf::commands
