// Recorded actions.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "actions.list", .title = "List Actions", .precondition = "always_available", .changes_document = false,
     .schema = R"({} → {actions:[{name, steps:count}], recording:name|null})"},
    {.id = "actions.get", .title = "Get Action", .precondition = "always_available", .changes_document = false,
     .schema = R"({"action":name|index} → {name, steps:[[id, params]…]} (the shape file.automate.batch and droplets take))"},
    {.id = "actions.record", .title = "Record Action", .precondition = "always_available", .changes_document = false,
     .schema = R"({"name":str? (new action, default "Action N")} or {"action":name|index} (append) → {action, index})"},
    {.id = "actions.stop", .title = "Stop Recording", .precondition = "always_available", .changes_document = false,
     .schema = R"({} → {action, steps:count} (steps recorded since actions.record, queries and actions.* omitted))"},
    {.id = "actions.play", .title = "Play Action", .precondition = "always_available", .changes_document = false,
     .schema = R"({"action":name|index, "from":step?} → {action, ran, failed?:{step, id, error}}. step and from are 0-based. Stops at the first error (the command still returns ok, with failed set) and leaves one history step per step that ran. Refuses to play while a play is already running. Each step is checked with Session::authorize when one is installed.)"},
    {.id = "actions.delete", .title = "Delete Action", .precondition = "always_available", .changes_document = false,
     .schema = R"({"action":name|index} → {deleted:name}. Refused while recording.)"},
};

}  // namespace

std::vector<CommandDescriptor> action_commands() { return families::build(kRows); }

}  // namespace lf::commands
