// Tool presets.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "tool.presets.list", .title = "Tool Presets", .precondition = "always_available", .changes_document = false,
     .schema = R"({"tool":name? (Current Tool Only)} → {presets:[{name,tool}]})"},
    {.id = "tool.presets.new", .title = "New Tool Preset…", .precondition = "always_available",
     .schema = R"({"name":str?=tool,"tool":name,"options":{…}? (opaque; "brush" defaults to the current brush for painting tools),"includeColor":bool=false})"},
    {.id = "tool.presets.select", .title = "Select Tool Preset", .precondition = "always_available",
     .schema = R"({"preset":name} → {name,tool,options} (applies "brush" and "foreground"; the shell switches tool and options))"},
    {.id = "tool.presets.edit", .title = "Edit Tool Presets", .precondition = "always_available",
     .schema = R"({"action":"rename|delete","preset":name|[names],"name":str (rename)})"},
    {.id = "tool.presets.reset", .title = "Reset Tool Presets", .precondition = "always_available",
     .schema = R"({})"},
};

}  // namespace

std::vector<CommandDescriptor> tool_preset_commands() { return families::build(kRows); }

}  // namespace lf::commands
