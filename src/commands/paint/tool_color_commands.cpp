#include "commands/paint/tool_color_commands.h"

#include <utility>

#include "engine/color_param.h"
#include "engine/engine.h"

namespace lf::commands {

CommandResult run_set_colors(Engine& engine, const Json& params) {
    engine.tools.foreground = param_color(params, "foreground", engine.tools.foreground);
    engine.tools.background = param_color(params, "background", engine.tools.background);
    return Json(nullptr);
}

CommandResult run_swap_colors(Engine& engine, const Json&) {
    std::swap(engine.tools.foreground, engine.tools.background);
    return Json(nullptr);
}

CommandResult run_default_colors(Engine& engine, const Json&) {
    engine.tools.foreground = {0, 0, 0, 1};
    engine.tools.background = {1, 1, 1, 1};
    return Json(nullptr);
}

}  // namespace lf::commands
