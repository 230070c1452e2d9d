#pragma once
// The shortcut list of Edit › Keyboard Shortcuts: the registry's default
// shortcuts with the user's overrides.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "commands/engine_names.h"

namespace lf::commands {

// (command id, effective shortcut) in registry order, then the extra entries;
// an empty override removes a command's shortcut.
std::vector<std::pair<std::string, std::string>> effective_shortcuts(
    const std::map<std::string, std::string>& overrides,
    const std::vector<std::pair<std::string, std::string>>& extra);

}  // namespace lf::commands
