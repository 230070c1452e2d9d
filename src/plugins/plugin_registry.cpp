#include "plugins/plugin_registry.h"

#include "plugins/plugin_loader.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

namespace lf::plugins {

PluginRegistry& plugin_registry() {
    static PluginRegistry registry;
    return registry;
}

std::shared_ptr<const LoadedPlugin> find_plugin(const PluginRegistry& registry, const std::string& id) {
    std::shared_lock guard(registry.lock);
    auto it = registry.entries.find(id);
    return it == registry.entries.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<const LoadedPlugin>> list_plugins(const PluginRegistry& registry) {
    std::shared_lock guard(registry.lock);
    std::vector<std::shared_ptr<const LoadedPlugin>> out;
    out.reserve(registry.entries.size());
    for (const auto& [id, p] : registry.entries) out.push_back(p);
    return out;
}

std::shared_ptr<const LoadedPlugin> install_plugin(PluginRegistry& registry, LoadedPlugin record) {
    auto shared = std::make_shared<const LoadedPlugin>(std::move(record));
    std::unique_lock guard(registry.lock);
    registry.entries[shared->id] = shared;
    return shared;
}

bool remove_plugin(PluginRegistry& registry, const std::string& id) {
    std::unique_lock guard(registry.lock);
    return registry.entries.erase(id) > 0;
}

bool is_wasm_file_name(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string ext = name.substr(dot + 1);
    if (ext.size() != 4) return false;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return ext == "wasm";
}

std::expected<FolderLoadReport, PluginError> load_plugins_from_folder(PluginRegistry& registry,
                                                                      const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(PluginError{PluginError::Kind::Other, fmt::format("{}: {}", folder.string(), ec.message())});
    std::vector<fs::path> files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;  // an entry that cannot be read ends nothing but itself
        if (is_wasm_file_name(it->path())) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    FolderLoadReport report;
    if (files.size() > FOLDER_FILE_LIMIT) {
        report.skipped = files.size() - FOLDER_FILE_LIMIT;
        files.resize(FOLDER_FILE_LIMIT);
    }
    for (const auto& path : files) {
        auto plugin = load_plugin_file(path, PluginLimits{});
        if (!plugin) {
            report.failed.push_back({path.string(), plugin.error().message()});
            continue;
        }
        report.loaded.push_back(plugin->id);
        install_plugin(registry, std::move(*plugin));
    }
    return report;
}

std::expected<FolderLoadReport, PluginError> reload_plugin_folder(PluginRegistry& registry, PluginFolderState& state,
                                                                  const std::filesystem::path& folder) {
    auto report = load_plugins_from_folder(registry, folder);
    if (report) state.last_loaded = folder;
    return report;
}

std::optional<std::expected<FolderLoadReport, PluginError>> apply_plugin_folder_preference(
    PluginRegistry& registry, PluginFolderState& state, bool use_folder, const std::filesystem::path& folder) {
    if (!use_folder || folder.empty() || state.last_loaded == folder) return std::nullopt;
    return reload_plugin_folder(registry, state, folder);
}

}  // namespace lf::plugins
