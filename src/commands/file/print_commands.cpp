// Printing, packaging and paths export.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "file.print", .title = "Print…", .menu = "File", .precondition = "needs_document", .shortcut = "Cmd+P",
     .schema = R"({"printer":name? (default printer),"copies":1..999=1,"paper":"letter|legal|tabloid|a3|a4|a5|4x6|5x7"|[w,h] pt="letter","orientation":"portrait|landscape"="portrait","center":bool=true,"top":in?,"left":in?,"scale":%=100,"scaleToFit":bool=false,"colorHandling":"printerManages|lumenforgeManages|noColorManagement"="printerManages","printerProfile":profile? (lumenforgeManages),"intent":"perceptual|relative|saturation|absolute"="relative","bpc":bool=true,"cornerCropMarks":bool,"centerCropMarks":bool,"registrationMarks":bool,"description":bool,"labels":bool,"output":pdf path? (print to PDF; then "send" defaults to false),"send":bool?,"dryRun":bool=false (render the PDF, report the lp command, don't spool)} → {pdf, imageRect, command, sent})"},
    {.id = "file.printOneCopy", .title = "Print One Copy", .menu = "File", .precondition = "needs_document", .shortcut = "Cmd+Alt+Shift+P",
     .schema = R"({} (the last Print settings, one copy; any Print key overrides))"},
    {.id = "file.package", .title = "Package…", .menu = "File", .precondition = "needs_document",
     .schema = R"({"dir":folder,"format":"brloom|psd|psb"="brloom"} → {folder, document, links, missing} (copies the document and its linked files into <dir>/<name>/, relinked to Links/))"},
    {.id = "file.export.pathsToIllustrator", .title = "Paths to Illustrator…", .menu = "File › Export", .precondition = "needs_paths",
     .schema = R"({"path":str? (.ai; omit to return the text),"paths":"all|work|<path name>"="all"} → {path, paths})"},
};

}  // namespace

std::vector<CommandDescriptor> print_commands() { return families::build(kRows); }

}  // namespace lf::commands
