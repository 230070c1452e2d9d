#pragma once
// The table of installed plug-ins, keyed by manifest id in byte order, and the
// folder loader that fills it. Readers get shared references: removing or
// replacing an entry never disturbs a run that already took the old record.

#include "plugins/loaded_plugin.h"
#include "plugins/plugin_error.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace lf::plugins {

struct PluginRegistry {
    mutable std::shared_mutex lock;
    std::map<std::string, std::shared_ptr<const LoadedPlugin>> entries;
};

// The one registry of the process.
PluginRegistry& plugin_registry();

std::shared_ptr<const LoadedPlugin> find_plugin(const PluginRegistry& registry, const std::string& id);
std::vector<std::shared_ptr<const LoadedPlugin>> list_plugins(const PluginRegistry& registry);
std::shared_ptr<const LoadedPlugin> install_plugin(PluginRegistry& registry, LoadedPlugin record);
bool remove_plugin(PluginRegistry& registry, const std::string& id);

inline constexpr std::size_t FOLDER_FILE_LIMIT = 1000;

struct FolderLoadFailure {
    std::string file;
    std::string error;
};

struct FolderLoadReport {
    std::vector<std::string> loaded;
    std::vector<FolderLoadFailure> failed;
    std::size_t skipped = 0;  // plug-in files past the first FOLDER_FILE_LIMIT, not read
};

// Whether a folder entry's name has the extension wasm (any letter case).
bool is_wasm_file_name(const std::filesystem::path& path);

std::expected<FolderLoadReport, PluginError> load_plugins_from_folder(PluginRegistry& registry,
                                                                      const std::filesystem::path& folder);

// The folder loaded last by a reload, kept so that applying the same
// preferences again does not load the folder again.
struct PluginFolderState {
    std::optional<std::filesystem::path> last_loaded;
};

// Loads `folder` into the registry and records it as the last folder loaded.
// A folder that cannot be listed changes neither the registry nor the record.
std::expected<FolderLoadReport, PluginError> reload_plugin_folder(PluginRegistry& registry, PluginFolderState& state,
                                                                  const std::filesystem::path& folder);

// The plug-in folder preference: loads the folder when the preference is on
// and names a folder other than the one loaded last; nothing otherwise.
std::optional<std::expected<FolderLoadReport, PluginError>> apply_plugin_folder_preference(
    PluginRegistry& registry, PluginFolderState& state, bool use_folder, const std::filesystem::path& folder);

}  // namespace lf::plugins
