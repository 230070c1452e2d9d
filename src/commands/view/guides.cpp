#include "commands/view/guides.h"

#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"

namespace lf::commands {

CommandResult run_guides(Engine& engine, const Json& params, std::string_view operation) {
    const Json& o = json_member(params, "orientation");
    const bool vertical = o.is_string() && o.get_ref<const std::string&>() == "vertical";
    const Json& p = json_member(params, "position");
    const std::optional<float> position = p.is_number() ? std::optional<float>(static_cast<float>(p.get<double>())) : std::nullopt;
    const std::optional<std::uint64_t> index = json_index(json_member(params, "index"));
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    std::vector<float>& list = vertical ? copy.guides.vertical : copy.guides.horizontal;
    const auto missing_position = [] { return std::unexpected(CommandError::failed("missing `position`")); };
    const auto no_such_guide = [] { return std::unexpected(CommandError::failed("no such guide")); };
    std::string label;
    if (operation == "new") {
        if (!position) return missing_position();
        list.push_back(*position);
        label = "New Guide";
    } else if (operation == "move") {
        if (!index || *index >= list.size()) return no_such_guide();
        if (!position) return missing_position();
        list[*index] = *position;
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

}  // namespace lf::commands
