#include "plugins/plugin_instance.h"

#include <fmt/format.h>

#include <algorithm>

namespace lf::plugins {

namespace {

wasm::CallOptions call_options(const PluginLimits& limits) {
    wasm::CallOptions o;
    o.max_call_depth = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(limits.max_call_depth, 16, 1u << 20));
    return o;
}

wasm::FuncType signature_type(ExportSignature s) {
    using wasm::ValType;
    switch (s) {
        case ExportSignature::AbiVersion: return {{}, {ValType::I32}};
        case ExportSignature::Manifest: return {{}, {ValType::I64}};
        case ExportSignature::Alloc: return {{ValType::I32}, {ValType::I32}};
        case ExportSignature::Filter: return {std::vector<ValType>(8, ValType::I32), {ValType::I32}};
    }
    return {};
}

}  // namespace

PluginError map_interpreter_error(const wasm::Error& error) {
    if (error.kind == wasm::ErrorKind::OutOfFuel) return PluginError{PluginError::Kind::Exceeded, "instruction budget"};
    return PluginError{PluginError::Kind::Trapped, error.message()};
}

std::expected<PluginInstance, PluginError> instantiate_plugin(const LoadedPlugin& plugin, const RunGuard& guard) {
    if (auto ok = guard.check(); !ok) return std::unexpected(ok.error());
    wasm::InstanceLimits limits;
    limits.memory_bytes = plugin.limits.max_memory_bytes;
    auto in = wasm::instantiate(plugin.module, limits, plugin.limits.base_fuel, call_options(plugin.limits));
    if (!in) return std::unexpected(map_interpreter_error(in.error()));
    const wasm::Export* memory = plugin.module->find_export("memory");
    if (!memory || memory->kind != wasm::ExternKind::Memory)
        return std::unexpected(PluginError{PluginError::Kind::Abi, "the module must export its linear memory as `memory`"});
    return PluginInstance{&plugin, std::move(*in)};
}

std::expected<PluginFunction, PluginError> typed_export(const PluginInstance& instance, std::string_view name,
                                                        ExportSignature signature) {
    auto refuse = [&](const char* why) {
        return std::unexpected(PluginError{PluginError::Kind::Abi, fmt::format("export `{}`: {}", name, why)});
    };
    const wasm::Module& m = *instance.instance.module;
    const wasm::Export* e = m.find_export(name);
    if (!e || e->kind != wasm::ExternKind::Function) return refuse("could not find exported function");
    const wasm::FuncType& have = m.types[m.functions[e->index].type];
    const wasm::FuncType want = signature_type(signature);
    if (have.params.size() != want.params.size()) return refuse("encountered an incorrect number of parameters");
    if (have.params != want.params) return refuse("encountered incorrect function parameter type");
    if (have.results.size() != want.results.size()) return refuse("encountered an incorrect number of results");
    if (have.results != want.results) return refuse("encountered incorrect function result type");
    return PluginFunction{e->index, signature};
}

std::expected<std::uint64_t, PluginError> call_metered(PluginInstance& instance, PluginFunction function,
                                                       std::span<const std::uint64_t> arguments, std::uint64_t budget,
                                                       const RunGuard& guard) {
    wasm::Instance& in = instance.instance;
    std::uint64_t slice = std::min(budget, FUEL_SLICE);
    in.fuel = slice;
    auto call = wasm::start_call(in, function.index, arguments, call_options(instance.plugin->limits));
    if (!call) return std::unexpected(map_interpreter_error(call.error()));
    std::uint64_t rest = budget - slice;
    for (;;) {
        auto status = wasm::resume(*call);
        if (!status) return std::unexpected(map_interpreter_error(status.error()));
        if (*status == wasm::CallStatus::Finished) return call->results.at(0);
        const std::uint64_t needed = call->required_fuel;
        if (rest == 0 || needed > rest) return std::unexpected(PluginError{PluginError::Kind::Exceeded, "instruction budget"});
        if (auto ok = guard.check(); !ok) return std::unexpected(ok.error());
        slice = std::min(std::max(needed, FUEL_SLICE), rest);
        in.fuel = slice;  // what the last slice left unspent is dropped
        rest -= slice;
    }
}

}  // namespace lf::plugins
