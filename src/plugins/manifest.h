#pragma once
// The JSON manifest a plug-in module describes itself with.

#include "plugins/plugin_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lf::plugins {

inline constexpr std::size_t MANIFEST_LIMIT = 65536;

struct NumberParam {
    double min = 0, max = 0, default_value = 0;
};
struct IntParam {
    std::int64_t min = -1000000, max = 1000000, default_value = 0;
};
struct BoolParam {
    bool default_value = false;
};
struct ChoiceParam {
    std::vector<std::string> options;
    std::optional<std::string> default_value;
};
using ParamSpec = std::variant<NumberParam, IntParam, BoolParam, ChoiceParam>;

enum class PluginArea { Content, Canvas };

struct Manifest {
    std::string id, name, version, description, author;
    std::vector<std::pair<std::string, ParamSpec>> params;
    std::uint32_t overlap = 0;
    PluginArea area = PluginArea::Content;
};

// Reads and checks a manifest; every failure is PluginError::Manifest naming
// the first rule broken.
std::expected<Manifest, PluginError> parse_plugin_manifest(std::span<const std::uint8_t> bytes);

}  // namespace lf::plugins
