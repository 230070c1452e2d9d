#include "engine/layer_param.h"

#include "engine/engine.h"
#include "engine/json_util.h"

namespace lf::engine {

std::expected<doc::LayerId, CommandError> layer_param_or_active(const Engine& engine, const Json& params) {
    if (const auto id = json_index(json_member(params, "layer"))) return static_cast<doc::LayerId>(*id);
    if (const DocState* d = engine.active(); d && d->active_layer) return *d->active_layer;
    return std::unexpected(CommandError::failed("no active layer"));
}

}  // namespace lf::engine
