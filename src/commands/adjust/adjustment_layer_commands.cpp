#include "commands/adjust/adjustment_layer_commands.h"

#include <fmt/format.h>

#include "commands/adjust/adjustment_params.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/layer_param.h"

namespace lf::commands {

namespace {

std::string kind_of(const Json& params) {
    const Json& k = json_member(params, "__kind");
    return k.is_string() ? k.get<std::string>() : std::string("invert");
}

}  // namespace

CommandResult run_new_adjustment_layer(Engine& engine, const Json& params) {
    const std::string kind = kind_of(params);
    DocState* state = engine.active();
    const color::ColorMode mode = state ? state->doc().mode : color::ColorMode::Rgb;
    auto adjustment = parse_adjustment_params(kind, params, std::nullopt, mode);
    if (!adjustment) return std::unexpected(std::move(adjustment.error()));
    if (!state) return std::unexpected(CommandError::no_active_document());

    doc::Document copy = state->doc();
    const std::string display(adjustment_display_name(*adjustment));
    doc::Layer layer =
        doc::Layer::create(copy.unique_layer_name(display), doc::AdjustmentContent{std::move(*adjustment)});
    const doc::LayerId id = copy.insert_layer(state->active_layer, std::move(layer));
    commit_document_edit(engine, *state, std::move(copy), id, fmt::format("New {} Layer", display));
    return Json{{"layer", id}};
}

CommandResult run_set_adjustment(Engine& engine, const Json& params) {
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    const doc::Layer* layer = copy.layer(*id);
    if (!layer) return std::unexpected(CommandError::no_such_layer(*id));
    const auto* content = layer->content_as<doc::AdjustmentContent>();
    if (!content) return std::unexpected(CommandError::failed("not an adjustment layer"));
    const auto key = adjustment_kind_key(content->adjustment);
    if (!key) return std::unexpected(CommandError::failed("this adjustment can't be edited (kept as imported)"));
    const Json settings = adjustment_settings_keys(params);
    auto adjustment = settings.empty()
                          ? parse_adjustment_params(*key, Json::object(), std::nullopt, copy.mode)
                          : parse_adjustment_params(*key, params, content->adjustment, copy.mode);
    if (!adjustment) return std::unexpected(std::move(adjustment.error()));
    copy.edit_layer(*id, [&](doc::Layer& l) { l.content_as<doc::AdjustmentContent>()->adjustment = std::move(*adjustment); });
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, "Modify Adjustment");
    return Json(nullptr);
}

}  // namespace lf::commands
