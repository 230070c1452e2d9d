#pragma once
// Checking a run's parameters against a plug-in's declared parameters, and
// the one-line schema text that describes them.

#include "plugins/manifest.h"
#include "plugins/plugin_error.h"

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace lf::plugins {

using ParamList = std::vector<std::pair<std::string, ParamSpec>>;

// Every declared parameter with its value: given values checked and clamped,
// absent ones at their defaults. Undeclared members are passed over.
std::expected<nlohmann::json, PluginError> validate_plugin_params(const ParamList& params, const nlohmann::json& given);

std::string plugin_param_schema_text(const ParamList& params);

}  // namespace lf::plugins
