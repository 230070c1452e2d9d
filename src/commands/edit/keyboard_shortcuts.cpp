#include "commands/edit/keyboard_shortcuts.h"

#include "engine/registry.h"

namespace lf::commands {

std::vector<std::pair<std::string, std::string>> effective_shortcuts(
    const std::map<std::string, std::string>& overrides,
    const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& d : command_registry()) {
        const auto it = overrides.find(std::string(d.id));
        if (it != overrides.end()) {
            if (!it->second.empty()) out.emplace_back(std::string(d.id), it->second);
        } else if (d.shortcut) {
            out.emplace_back(std::string(d.id), std::string(*d.shortcut));
        }
    }
    for (const auto& [id, shortcut] : extra) {
        const auto it = overrides.find(id);
        if (it != overrides.end()) {
            if (!it->second.empty()) out.emplace_back(id, it->second);
        } else {
            out.emplace_back(id, shortcut);
        }
    }
    return out;
}

}  // namespace lf::commands
