#pragma once
// Instances of a loaded plug-in and the metered calls into them. Every call of
// plug-in code goes through call_metered, and every interpreter failure becomes
// a PluginError through map_interpreter_error.

#include "plugins/loaded_plugin.h"
#include "plugins/plugin_error.h"
#include "plugins/run_guard.h"
#include "wasm/instance.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

namespace lf::plugins {

// The most fuel handed to the interpreter at once, and the least handed after
// an out-of-fuel pause while enough budget remains.
inline constexpr std::uint64_t FUEL_SLICE = 20000000;

// One instance, owned by one thread and dropped after use: nothing of it
// survives into the next band or query.
struct PluginInstance {
    const LoadedPlugin* plugin = nullptr;
    wasm::Instance instance;
};

// The four exports the host calls and their exact signatures.
enum class ExportSignature { AbiVersion, Manifest, Alloc, Filter };

struct PluginFunction {
    std::uint32_t index = 0;
    ExportSignature signature = ExportSignature::AbiVersion;
};

std::expected<PluginInstance, PluginError> instantiate_plugin(const LoadedPlugin& plugin, const RunGuard& guard);

std::expected<PluginFunction, PluginError> typed_export(const PluginInstance& instance, std::string_view name,
                                                        ExportSignature signature);

// Calls `function` under `budget` fuel, handed out in slices with a guard
// check between slices. Returns the single result (an i32 zero-extended, or
// the i64 of bl_manifest).
std::expected<std::uint64_t, PluginError> call_metered(PluginInstance& instance, PluginFunction function,
                                                       std::span<const std::uint64_t> arguments, std::uint64_t budget,
                                                       const RunGuard& guard);

PluginError map_interpreter_error(const wasm::Error& error);

}  // namespace lf::plugins
