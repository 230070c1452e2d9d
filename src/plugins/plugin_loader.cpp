#include "plugins/plugin_loader.h"

#include "plugins/plugin_instance.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <system_error>

namespace lf::plugins {

namespace {

PluginError invalid(std::string text) { return PluginError{PluginError::Kind::InvalidModule, std::move(text)}; }
PluginError abi(std::string text) { return PluginError{PluginError::Kind::Abi, std::move(text)}; }

// The first import of a module, read straight from its bytes: the decoder
// refuses imports, but the loader names the first one for the user.
std::optional<std::pair<std::string, std::string>> first_import(std::span<const std::uint8_t> b) {
    std::size_t at = 8;
    auto leb = [&](std::size_t& p) -> std::optional<std::uint64_t> {
        std::uint64_t v = 0;
        for (unsigned shift = 0; shift < 35; shift += 7) {
            if (p >= b.size()) return std::nullopt;
            std::uint8_t c = b[p++];
            v |= std::uint64_t(c & 0x7F) << shift;
            if (!(c & 0x80)) return v;
        }
        return std::nullopt;
    };
    while (at < b.size()) {
        std::uint8_t id = b[at++];
        auto size = leb(at);
        if (!size || *size > b.size() - at) return std::nullopt;
        std::size_t end = at + *size;
        if (id == 2) {
            std::size_t p = at;
            auto count = leb(p);
            if (!count || *count == 0) return std::nullopt;
            std::string names[2];
            for (auto& n : names) {
                auto len = leb(p);
                if (!len || *len > end - p) return std::nullopt;
                n.assign(reinterpret_cast<const char*>(b.data() + p), *len);
                p += *len;
            }
            return std::pair{names[0], names[1]};
        }
        at = end;
    }
    return std::nullopt;
}

}  // namespace

std::expected<LoadedPlugin, PluginError> load_plugin_module(std::span<const std::uint8_t> bytes,
                                                            const PluginLimits& limits) {
    if (bytes.size() > limits.max_module_bytes)
        return std::unexpected(invalid(fmt::format("module is {} bytes (limit {})", bytes.size(), limits.max_module_bytes)));
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "\0asm", 4) != 0)
        return std::unexpected(invalid("not a WebAssembly binary (missing \\0asm header)"));
    auto module = wasm::decode_module(bytes);
    if (!module) {
        if (auto imp = bytes.size() >= 8 ? first_import(bytes) : std::nullopt)
            return std::unexpected(abi(fmt::format(
                "the module imports `{}.{}`, but plug-ins get no host imports (no WASI, files or network)", imp->first,
                imp->second)));
        return std::unexpected(invalid(module.error().message()));
    }
    LoadedPlugin plugin;
    plugin.module = std::make_shared<const wasm::Module>(std::move(*module));
    plugin.limits = limits;
    plugin.size = bytes.size();

    auto guard = RunGuard::with_time_limit(limits.time_limit_ms);
    auto instance = instantiate_plugin(plugin, guard);
    if (!instance) return std::unexpected(instance.error());

    auto version_fn = typed_export(*instance, "bl_abi_version", ExportSignature::AbiVersion);
    if (!version_fn) return std::unexpected(version_fn.error());
    auto version = call_metered(*instance, *version_fn, {}, limits.base_fuel, guard);
    if (!version) return std::unexpected(version.error());
    auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(*version));
    if (v != ABI_VERSION)
        return std::unexpected(abi(fmt::format("bl_abi_version returned {}; this host implements version {}", v, ABI_VERSION)));

    auto manifest_fn = typed_export(*instance, "bl_manifest", ExportSignature::Manifest);
    if (!manifest_fn) return std::unexpected(manifest_fn.error());
    auto place = call_metered(*instance, *manifest_fn, {}, limits.base_fuel, guard);
    if (!place) return std::unexpected(place.error());
    const std::uint64_t offset = *place & 0xFFFFFFFFu;
    const std::uint64_t length = *place >> 32;
    if (length > MANIFEST_LIMIT)
        return std::unexpected(PluginError{PluginError::Kind::Manifest,
                                           fmt::format("manifest is {} bytes (limit {})", length, MANIFEST_LIMIT)});
    const auto& memory = instance->instance.memory;
    if (offset + length > memory.size()) return std::unexpected(abi("bl_manifest points outside memory"));
    auto manifest = parse_plugin_manifest(std::span(memory.data() + offset, length));
    if (!manifest) return std::unexpected(manifest.error());

    if (auto f = typed_export(*instance, "bl_alloc", ExportSignature::Alloc); !f) return std::unexpected(f.error());
    if (auto f = typed_export(*instance, "bl_filter", ExportSignature::Filter); !f) return std::unexpected(f.error());

    plugin.id = std::move(manifest->id);
    plugin.name = std::move(manifest->name);
    plugin.version = std::move(manifest->version);
    plugin.description = std::move(manifest->description);
    plugin.author = std::move(manifest->author);
    plugin.params = std::move(manifest->params);
    plugin.overlap = manifest->overlap;
    plugin.area = manifest->area;
    return plugin;
}

std::expected<LoadedPlugin, PluginError> load_plugin_file(const std::filesystem::path& path,
                                                          const PluginLimits& limits) {
    namespace fs = std::filesystem;
    const std::string shown = path.string();
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (ec) return std::unexpected(PluginError{PluginError::Kind::Other, fmt::format("{}: {}", shown, ec.message())});
    if (!fs::is_regular_file(status))
        return std::unexpected(PluginError{PluginError::Kind::Other, fmt::format("{} is not a file", shown)});
    auto size = fs::file_size(path, ec);
    if (ec) return std::unexpected(PluginError{PluginError::Kind::Other, fmt::format("{}: {}", shown, ec.message())});
    if (size > limits.max_module_bytes)
        return std::unexpected(invalid(fmt::format("{} is {} bytes (limit {})", shown, size, limits.max_module_bytes)));
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(PluginError{PluginError::Kind::Other, fmt::format("{}: {}", shown, std::strerror(errno))});
    // Read at most one byte past the limit, so a file that grew since is still refused.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    const std::uint64_t cap = limits.max_module_bytes + 1;
    char chunk[65536];
    while (bytes.size() < cap && in) {
        auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(sizeof chunk, cap - bytes.size()));
        in.read(chunk, want);
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    }
    if (in.bad()) return std::unexpected(PluginError{PluginError::Kind::Other, fmt::format("{}: read failed", shown)});
    auto plugin = load_plugin_module(bytes, limits);
    if (!plugin) return plugin;
    plugin->source = shown;
    return plugin;
}

}  // namespace lf::plugins
