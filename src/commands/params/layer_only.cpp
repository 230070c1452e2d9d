#include "commands/params/layer_only.h"

#include "engine/engine.h"

namespace lf::commands::params {

namespace {

const Field<LayerOnlyParams> kLayerOnly[] = {
    {{.name = "layer", .type = ParamType::Index, .shown = "id", .optional = true}, &LayerOnlyParams::layer},
};

}  // namespace

std::span<const Field<LayerOnlyParams>> layer_only() { return kLayerOnly; }

const std::string& layer_only_schema() {
    static const std::string schema = schema_text<LayerOnlyParams>(kLayerOnly);
    return schema;
}

std::expected<doc::LayerId, CommandError> layer_or_active(std::string_view cmd, const Engine& engine,
                                                          const Json& params) {
    const auto read = read_params<LayerOnlyParams>(cmd, kLayerOnly, params);
    if (!read) return std::unexpected(read.error());
    if (read->layer) return static_cast<doc::LayerId>(*read->layer);
    const DocState* active = engine.active();
    if (!active || !active->active_layer) return std::unexpected(CommandError::failed("no active layer"));
    return *active->active_layer;
}

}  // namespace lf::commands::params
