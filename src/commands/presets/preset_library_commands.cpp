// The preset libraries as one run of the registry: gradients, patterns,
// styles, custom shapes, tool presets and clone sources.

#include <iterator>

#include "commands/families.h"

namespace lf::commands {

std::vector<CommandDescriptor> preset_library_commands() {
    std::vector<CommandDescriptor> out;
    for (auto table : {gradient_preset_commands, pattern_preset_commands, style_preset_commands,
                       shape_preset_commands, tool_preset_commands, clone_source_commands}) {
        auto rows = table();
        out.insert(out.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    return out;
}

}  // namespace lf::commands
