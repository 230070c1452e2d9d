// Layer comps and their export to files.

#include "commands/families.h"
#include "commands/table.h"
#include "commands/comps/layer_comps.h"
#include "engine/preconditions.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "layerComp.new", .title = "New Layer Comp…", .precondition = "needs_document",
     .schema = R"({"name":str="Layer Comp N","comment":str="","visibility":bool=true,"position":bool=true,"appearance":bool=true} → {comp})"},
    {.id = "layerComp.update", .title = "Update Layer Comp", .precondition = "needs_layer_comps",
     .schema = R"({"comp":id|name|"*"? (default: last applied; "*" = all),"what":"all|visibility|position|appearance"="all"})"},
    {.id = "layerComp.apply", .title = "Apply Layer Comp", .precondition = "needs_layer_comps",
     .schema = R"({"comp":id|name? (default: last applied)} → {comp, missingLayers})"},
    {.id = "layerComp.previous", .title = "Apply Previous Layer Comp", .precondition = "needs_layer_comps",
     .schema = R"({})"},
    {.id = "layerComp.next", .title = "Apply Next Layer Comp",
     .schema = R"({})", .check = needs_layer_comps, .run = run_next_layer_comp},
    {.id = "layerComp.delete", .title = "Delete Layer Comp", .precondition = "needs_layer_comps",
     .schema = R"({"comp":id|name?})"},
    {.id = "layerComp.duplicate", .title = "Duplicate Layer Comp", .precondition = "needs_layer_comps",
     .schema = R"({"comp":id|name?} → {comp})"},
    {.id = "layerComp.rename", .title = "Rename Layer Comp", .precondition = "needs_layer_comps",
     .schema = R"({"comp":id|name?,"name":str})"},
    {.id = "layerComp.setComment", .title = "Layer Comp Comment", .precondition = "needs_layer_comps",
     .schema = R"({"comp":id|name?,"comment":str})"},
    {.id = "layerComp.setOptions", .title = "Layer Comp Options…", .precondition = "needs_layer_comps",
     .schema = R"({"comp":id|name?,"visibility":bool?,"position":bool?,"appearance":bool?,"name":str?,"comment":str?})"},
    {.id = "layerComp.restoreLastDocumentState", .title = "Restore Last Document State",
     .schema = R"({})", .check = needs_last_document_state, .run = run_restore_last_document_state},
    {.id = "layerComp.updateWarnings", .title = "Layer Comp Warnings", .precondition = "needs_document",
     .schema = R"({"clear":bool=false (drop states of deleted layers)} → {warnings:[{comp,name,missingLayers}],count})"},
    {.id = "layerComp.list", .title = "List Layer Comps", .changes_document = false,
     .schema = R"({} → {comps:[{id,name,comment,visibility,position,appearance,layers,missingLayers}],lastApplied,hasLastDocumentState})", .check = needs_document, .run = run_list_layer_comps},
    {.id = "file.export.layerCompsToFiles", .title = "Layer Comps to Files…", .menu = "File › Export", .precondition = "needs_layer_comps_to_export",
     .schema = R"({"dir":folder,"format":"png|jpg|psd|tiff|…"="png","prefix":str=document name,"selectedOnly":bool=false (only the last applied comp),"comps":[id]?,"quality":0..12?} → {files})"},
};

}  // namespace

std::vector<CommandDescriptor> layer_comp_commands() { return families::build(kRows); }

}  // namespace lf::commands
