#pragma once
// One verified plug-in: immutable once built, shared by reference count
// between the registry and every run that uses it.

#include "plugins/manifest.h"
#include "plugins/plugin_limits.h"
#include "wasm/module.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lf::plugins {

struct LoadedPlugin {
    std::string id, name, version, description, author;
    std::vector<std::pair<std::string, ParamSpec>> params;
    std::uint32_t overlap = 0;
    PluginArea area = PluginArea::Content;
    std::optional<std::string> source;
    std::shared_ptr<const wasm::Module> module;
    PluginLimits limits;
    std::uint64_t size = 0;
};

}  // namespace lf::plugins
