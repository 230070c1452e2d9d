// Selections computed from the image: quick, object, subject, refine edge and
// focus area.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "select.quick", .title = "Quick Selection", .precondition = "needs_document",
     .schema = R"({"points":[[x,y],…],"size":px=30,"mode":"add|subtract|replace"="add","sampleAllLayers":bool=false,"enhanceEdge":bool=false})"},
    {.id = "select.object", .title = "Object Selection", .precondition = "needs_document",
     .schema = R"({"rect":[x,y,w,h],"mode":"replace|add|subtract|intersect"="replace","sampleAllLayers":bool=false})"},
    {.id = "select.subject", .title = "Subject", .menu = "Select", .precondition = "needs_document",
     .schema = R"({"sampleAllLayers":bool=true,"mode":"replace|add|subtract|intersect"="replace"})"},
    {.id = "select.refineEdge", .title = "Refine Edge", .precondition = "needs_selection",
     .schema = R"({"radius":px=0,"smartRadius":bool=false,"smooth":0..100=0,"feather":px=0,"contrast":0..100=0,"shiftEdge":-100..100=0,"decontaminate":bool=false,"amount":0..100=100,"output":"selection|layerMask|newLayer|newLayerWithMask"="selection","sampleAllLayers":bool=false})"},
    {.id = "select.focusArea", .title = "Focus Area…", .menu = "Select", .precondition = "needs_document",
     .schema = R"({"range":0..1=0.5,"noise":0..1=0,"sampleAllLayers":bool=true,"mode":"replace|add|subtract|intersect"="replace"})"},
};

}  // namespace

std::vector<CommandDescriptor> select_subject_commands() { return families::build(kRows); }

}  // namespace lf::commands
