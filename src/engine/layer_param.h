#pragma once
// The layer a command acts on: the `layer` parameter when it names one by id,
// else the active layer of the active document.

#include <expected>

#include "doc/layer_id.h"
#include "engine/command.h"

namespace lf::engine {

class Engine;

// `layer` when params is an object holding it as a non-negative integer (its
// existence is not checked here); otherwise the active layer of the active
// document; Failed("no active layer") when there is neither.
std::expected<doc::LayerId, CommandError> layer_param_or_active(const Engine& engine, const Json& params);

}  // namespace lf::engine
