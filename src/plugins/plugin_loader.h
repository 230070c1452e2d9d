#pragma once
// Turns the bytes of a module, or a module file, into a verified LoadedPlugin:
// size and header checks, decoding and validation, no imports, the ABI
// version, the manifest, and the presence of bl_alloc and bl_filter.

#include "plugins/loaded_plugin.h"
#include "plugins/plugin_error.h"

#include <expected>
#include <filesystem>
#include <span>

namespace lf::plugins {

inline constexpr std::int32_t ABI_VERSION = 1;

std::expected<LoadedPlugin, PluginError> load_plugin_module(std::span<const std::uint8_t> bytes,
                                                            const PluginLimits& limits);

std::expected<LoadedPlugin, PluginError> load_plugin_file(const std::filesystem::path& path,
                                                          const PluginLimits& limits);

}  // namespace lf::plugins
