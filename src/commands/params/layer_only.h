#pragma once
// The declaration of the commands whose one parameter is the layer to act on
// ({"layer":id?}): the layer given by id, by default the active layer.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/params/param_decl.h"
#include "doc/layer_id.h"

namespace lf::commands::params {

struct LayerOnlyParams {
    std::optional<std::uint64_t> layer;
};

std::span<const Field<LayerOnlyParams>> layer_only();

// {"layer":id?}, generated from layer_only(); lives for the process.
const std::string& layer_only_schema();

// The declared `layer` when given, else the active layer of the active
// document; Failed("no active layer") when there is neither.
std::expected<doc::LayerId, CommandError> layer_or_active(std::string_view cmd, const Engine& engine,
                                                          const Json& params);

}  // namespace lf::commands::params
