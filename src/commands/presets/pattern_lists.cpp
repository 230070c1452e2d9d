#include "commands/presets/pattern_lists.h"

#include <algorithm>

namespace lf::commands {

std::vector<std::string> pattern_ids_for_names(const std::vector<std::string>& names,
                                               const std::vector<doc::DocumentPattern>& patterns) {
    std::vector<std::string> out;
    for (const auto& n : names) {
        for (const auto& p : patterns) {
            if (p.name == n) {
                out.push_back(p.id);
                break;
            }
        }
    }
    return out;
}

std::vector<doc::DocumentPattern> patterns_missing_from(const std::vector<doc::DocumentPattern>& source,
                                                        const std::vector<doc::DocumentPattern>& destination) {
    std::vector<doc::DocumentPattern> out;
    for (const auto& p : source) {
        const bool present = std::any_of(destination.begin(), destination.end(),
                                         [&](const doc::DocumentPattern& d) { return d.id == p.id; });
        if (!present) out.push_back(p);
    }
    return out;
}

}  // namespace lf::commands
