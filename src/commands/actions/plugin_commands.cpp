// WebAssembly plug-ins: list, install, remove, reload and run.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "plugin.list", .title = "List Plug-ins", .precondition = "always_available", .changes_document = false,
     .schema = R"({})"},
    {.id = "plugin.install", .title = "Install Plug-in…", .menu = "Filter › Plug-ins", .precondition = "always_available", .changes_document = false,
     .schema = R"({"path":text,"data":json,"replace":bool=true} (path: a .wasm file, native only; data: the module as base64))"},
    {.id = "plugin.remove", .title = "Remove Plug-in", .precondition = "always_available", .changes_document = false,
     .schema = R"({"id":text})"},
    {.id = "plugin.reload", .title = "Reload Plug-ins", .precondition = "always_available", .changes_document = false,
     .schema = R"({"path":text} (a folder of .wasm plug-ins; default: the Plug-ins preference folder))"},
    {.id = "plugin.run", .title = "Run Plug-in", .precondition = "needs_pixel_layer",
     .schema = R"({"id":text,"params":json} (plug-in parameters under "params" or at the top level; see plugin.list))", .traits = {.takes_target = true}},
};

}  // namespace

std::vector<CommandDescriptor> plugin_commands() { return families::build(kRows); }

}  // namespace lf::commands
