// File › Automate and File › Scripts: contact sheet, droplets, statistics, script
// browsing and script events.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "file.automate.contactSheetII", .title = "Contact Sheet II…", .menu = "File › Automate", .precondition = "always_available",
     .schema = R"({"input":folder|[paths],"units":"inches|cm|mm|pixels"="inches","width":8,"height":10,"resolution":ppi=300,"mode":"rgb|gray|cmyk|lab"="rgb","depth":8|16=8,"columns":5,"rows":6,"placeAcrossFirst":bool=true,"autoSpacing":bool=true,"horizontal":units?,"vertical":units?,"rotateForBestFit":bool=false,"caption":bool=true (file name as caption),"font":family?,"fontSize":pt=12,"flatten":bool=false} → {documents, pages, images})"},
    {.id = "file.automate.createDroplet", .title = "Create Droplet…", .menu = "File › Automate", .precondition = "always_available",
     .schema = R"({"path":str (.bldroplet),"steps":[[id,params]…] (the action),"name":str?,"output":folder?,"format":"same|png|jpg|…"?,"quality":0..12?} → {path, steps})"},
    {.id = "file.automate.runDroplet", .title = "Run Droplet", .precondition = "always_available",
     .schema = R"({"droplet":path,"input":[files or folders],"output":folder? (default: droplet's, else <input folder>/droplet-output)} → {files, errors} (an input whose output name was already written in the run goes to errors))"},
    {.id = "file.scripts.statistics", .title = "Statistics…", .menu = "File › Scripts", .precondition = "always_available",
     .schema = R"({"mode":"mean|median|maximum|minimum|range|summation|variance|standardDeviation|skewness|kurtosis|entropy"="median","input":folder|[paths],"align":bool=false (Auto-Align first)} → new document with one stack-mode smart object)"},
    {.id = "file.scripts.browse", .title = "Browse…", .menu = "File › Scripts", .precondition = "always_available",
     .schema = R"({"path":script file | "script":text | "steps":[[id,params]…]} (JSON action, or one `command.id {json}` per line) → {steps, ok, results})"},
    {.id = "file.scripts.scriptEventsManager", .title = "Script Events Manager…", .menu = "File › Scripts", .precondition = "always_available",
     .schema = R"({"enabled":bool?,"add":{"event":"startApplication|newDocument|openDocument|saveDocument|closeDocument|print|export|everything","script":path?|"steps":[…]?,"name":str?}?,"remove":index?,"removeAll":bool?} → {enabled, bindings, events})"},
};

}  // namespace

std::vector<CommandDescriptor> script_commands() { return families::build(kRows); }

}  // namespace lf::commands
