// The path-edit commands that the path tools send for their drags and clicks.
// Their schema texts share a common head, joined to each command's own part
// once and kept for the life of the process.

#include <array>
#include <iterator>
#include <string>
#include <utility>

#include "commands/families.h"

namespace lf::commands {
namespace {

struct PathEditRow {
    std::string_view id;
    std::string_view title;  // also the history step's name
    std::string_view own;    // the command's own part of the schema text
};

constexpr std::string_view kCommonHead =
    R"("name":str|"work"|"layer"="work","layer":id? (with "layer": a shape layer's path or a vector mask))";

constexpr PathEditRow kPathEdits[] = {
    {.id = "path.moveAnchors", .title = "Drag Anchor Points",
     .own = R"("anchors":[[subpath,knot],…],"move":[dx,dy] (anchors move with their handles; Direct Selection drag))"},
    {.id = "path.moveHandle", .title = "Drag Direction Point",
     .own = R"("subpath":i,"knot":j,"handle":"in|out","to":[x,y],"independent":bool=false (a smooth point turns its other handle to stay collinear; independent = ⌥ / Convert Point, makes a corner))"},
    {.id = "path.bendSegment", .title = "Drag Segment",
     .own = R"("subpath":i,"knot":j (the segment leaving it),"t":0..1=0.5 (where it was grabbed),"move":[dx,dy] (a straight segment moves with its anchors; a curve reshapes through the dragged point))"},
    {.id = "path.addAnchor", .title = "Add Anchor Point",
     .own = R"("subpath":i,"knot":j (the segment leaving it),"t":0..1=0.5 (where on it; the curve keeps its shape))"},
    {.id = "path.deleteAnchor", .title = "Delete Anchor Point",
     .own = R"("subpath":i,"knot":j (its segments join; an emptied subpath goes))"},
    {.id = "path.pen", .title = "Pen",
     .own = R"("path":{…} (the whole path after the edit),"action":"add|close|new|insert|delete|move"="add" (the history name: Add Anchor Point, Close Path, New Work Path, Delete Anchor Point, Drag Anchor Points). Makes the work path when there is none)"},
    {.id = "path.convertPoint", .title = "Convert Point",
     .own = R"("subpath":i,"knot":j,"out":[x,y]? (none: corner with retracted handles; given: smooth with this out handle and its mirror))"},
};

constexpr std::size_t kPathEditCount = std::size(kPathEdits);

std::string path_edit_schema(std::string_view own) {
    std::string text;
    text.reserve(kCommonHead.size() + own.size() + 32);
    text += '{';
    text += kCommonHead;
    text += ',';
    text += own;
    text += "} → {name,path}";
    return text;
}

const std::array<std::string, kPathEditCount>& path_edit_schemas() {
    static const auto schemas = [] {
        std::array<std::string, kPathEditCount> out;
        for (std::size_t i = 0; i < kPathEditCount; ++i) out[i] = path_edit_schema(kPathEdits[i].own);
        return out;
    }();
    return schemas;
}

}  // namespace

std::vector<CommandDescriptor> path_edit_commands() {
    const auto& schemas = path_edit_schemas();
    std::vector<CommandDescriptor> out;
    out.reserve(kPathEditCount);
    for (std::size_t i = 0; i < kPathEditCount; ++i) {
        // Will need an open document (needs_document).
        CommandDescriptor d;
        d.id = kPathEdits[i].id;
        d.title = kPathEdits[i].title;
        d.params_schema = schemas[i];
        d.precondition = not_implemented_yet;
        d.run = run_not_implemented;
        d.changes_document = true;
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace lf::commands
