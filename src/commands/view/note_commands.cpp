// Notes pinned to the canvas.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "notes.add", .title = "New Note", .precondition = "needs_document",
     .schema = R"({"x":px,"y":px,"text":str="","author":str="","color":"#rrggbb"|[r,g,b]=pale yellow,"open":bool=true})"},
    {.id = "notes.set", .title = "Edit Note", .precondition = "needs_notes",
     .schema = R"({"index":n,"text":str?,"author":str?,"color":"#rrggbb"|[r,g,b]?,"x":px?,"y":px?,"open":bool?})"},
    {.id = "notes.delete", .title = "Delete Note", .precondition = "needs_notes",
     .schema = R"({"index":n}|{"all":true})"},
    {.id = "notes.list", .title = "Notes", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} → notes (index, author, text, colour, position, open, modified))"},
    {.id = "file.import.notes", .title = "Notes…", .menu = "File › Import", .precondition = "needs_document",
     .schema = R"({"path":".psd|.psb|.brloom with notes"})"},
};

}  // namespace

std::vector<CommandDescriptor> note_commands() { return families::build(kRows); }

}  // namespace lf::commands
