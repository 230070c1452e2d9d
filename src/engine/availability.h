#pragma once
// Whether a command may run now and, when not, why: the descriptor's
// precondition (with the layer-mask exception for adjustments and filters)
// and the busy rule of background jobs.

#include <expected>
#include <string>
#include <string_view>

#include "engine/command.h"

namespace lf::engine {

class Engine;

// Available, or the refusal text; runs nothing and changes nothing.
std::expected<void, std::string> check_command(const Engine& engine, std::string_view id, const Json& params);
bool is_command_enabled(const Engine& engine, std::string_view id, const Json& params);
bool is_command_enabled_default(const Engine& engine, std::string_view id);
// The descriptor's precondition, except that a command whose traits say so
// (adjustments and filters) aimed at the layer mask needs only an active
// layer with a mask.
std::expected<void, std::string> run_precondition(const Engine& engine, const CommandDescriptor& descriptor,
                                                  const Json& params);
// Whether the registered command `id` stays usable while a job runs on the
// active document (its descriptor's traits); false for unknown ids.
bool busy_exempt(std::string_view id);

}  // namespace lf::engine
