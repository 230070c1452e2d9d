// Character and paragraph style sheets.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "type.characterStyle.new", .title = "New Character Style", .precondition = "needs_document",
     .schema = R"({"name":str?,"attrs":{model fields as in type.info ("size_pt":36,"font_family":"Inter","align":"Center",…) or Character/Paragraph panel keys as in type.setStyle ("size":36,"font":"Inter","color":"#rrggbb","align":"center",…)}?,"fromSelection":bool=true (start from the targeted text's formatting),"apply":bool=false,"layer":id? | "layers":[id]? (default: the selected type layers),"range":[startChar,endChar]? (one layer; default all text)} → {"id","name"})"},
    {.id = "type.characterStyle.duplicate", .title = "Duplicate Style", .precondition = "needs_document",
     .schema = R"({"id":u32})"},
    {.id = "type.characterStyle.delete", .title = "Delete Style", .precondition = "needs_document",
     .schema = R"({"id":u32} (text keeps its formatting as overrides))"},
    {.id = "type.characterStyle.rename", .title = "Rename Style", .precondition = "needs_document",
     .schema = R"({"id":u32,"name":str})"},
    {.id = "type.characterStyle.set", .title = "Character Style Options", .precondition = "needs_document",
     .schema = R"({"id":u32 (paragraph: 0 = Basic Paragraph),"name":str?,"attrs":{model fields as in type.info ("size_pt":36,"font_family":"Inter","align":"Center",…) or Character/Paragraph panel keys as in type.setStyle ("size":36,"font":"Inter","color":"#rrggbb","align":"center",…)},"replace":bool=false (drop attributes not given),"clear":[field]?} (text using the style updates, overrides kept))"},
    {.id = "type.characterStyle.apply", .title = "Apply Character Style", .precondition = "needs_selected_type_layer",
     .schema = R"({"id":u32|0|null (0/null: None / Basic Paragraph),"clearOverrides":bool=false (Alt-click),"layer":id? | "layers":[id]? (default: the selected type layers),"range":[startChar,endChar]? (one layer; default all text)})"},
    {.id = "type.characterStyle.redefine", .title = "Redefine Character Style", .precondition = "needs_selected_type_layer",
     .schema = R"({"id":u32? (default: the targeted text's style),"layer":id? | "layers":[id]? (default: the selected type layers),"range":[startChar,endChar]? (one layer; default all text)} (the style takes the formatting of the start of the targeted text))"},
    {.id = "type.characterStyle.clearOverride", .title = "Clear Override", .precondition = "needs_selected_type_layer",
     .schema = R"({"layer":id? | "layers":[id]? (default: the selected type layers),"range":[startChar,endChar]? (one layer; default all text)})"},
    {.id = "type.characterStyle.list", .title = "List Character Styles", .precondition = "needs_document", .changes_document = false,
     .schema = R"({"layer":id? | "layers":[id]? (default: the selected type layers),"range":[startChar,endChar]? (one layer; default all text)} → {"styles":[{"id","name",attributes,"resolved"}],"current":{"character":id|null (mixed),"characterOverride":bool,"paragraph":id|null,"paragraphOverride":bool}})"},
    {.id = "type.paragraphStyle.new", .title = "New Paragraph Style", .precondition = "needs_document",
     .schema = R"({"name":str?,"attrs":{model fields as in type.info ("size_pt":36,"font_family":"Inter","align":"Center",…) or Character/Paragraph panel keys as in type.setStyle ("size":36,"font":"Inter","color":"#rrggbb","align":"center",…)}?,"fromSelection":bool=true (start from the targeted text's formatting),"apply":bool=false,"layer":id? | "layers":[id]? (default: the selected type layers),"range":[startChar,endChar]? (one layer; default all text)} → {"id","name"})"},
    {.id = "type.paragraphStyle.duplicate", .title = "Duplicate Style", .precondition = "needs_document",
     .schema = R"({"id":u32})"},
    {.id = "type.paragraphStyle.delete", .title = "Delete Style", .precondition = "needs_document",
     .schema = R"({"id":u32} (text keeps its formatting as overrides))"},
    {.id = "type.paragraphStyle.rename", .title = "Rename Style", .precondition = "needs_document",
     .schema = R"({"id":u32,"name":str})"},
    {.id = "type.paragraphStyle.set", .title = "Paragraph Style Options", .precondition = "needs_document",
     .schema = R"({"id":u32 (paragraph: 0 = Basic Paragraph),"name":str?,"attrs":{model fields as in type.info ("size_pt":36,"font_family":"Inter","align":"Center",…) or Character/Paragraph panel keys as in type.setStyle ("size":36,"font":"Inter","color":"#rrggbb","align":"center",…)},"replace":bool=false (drop attributes not given),"clear":[field]?} (text using the style updates, overrides kept))"},
    {.id = "type.paragraphStyle.apply", .title = "Apply Paragraph Style", .precondition = "needs_selected_type_layer",
     .schema = R"({"id":u32|0|null (0/null: None / Basic Paragraph),"clearOverrides":bool=false (Alt-click),"layer":id? | "layers":[id]? (default: the selected type layers),"range":[startChar,endChar]? (one layer; default all text)})"},
    {.id = "type.paragraphStyle.redefine", .title = "Redefine Paragraph Style", .precondition = "needs_selected_type_layer",
     .schema = R"({"id":u32? (default: the targeted text's style),"layer":id? | "layers":[id]? (default: the selected type layers),"range":[startChar,endChar]? (one layer; default all text)} (the style takes the formatting of the start of the targeted text))"},
    {.id = "type.paragraphStyle.clearOverride", .title = "Clear Override", .precondition = "needs_selected_type_layer",
     .schema = R"({"layer":id? | "layers":[id]? (default: the selected type layers),"range":[startChar,endChar]? (one layer; default all text)})"},
    {.id = "type.paragraphStyle.list", .title = "List Paragraph Styles", .precondition = "needs_document", .changes_document = false,
     .schema = R"({"layer":id? | "layers":[id]? (default: the selected type layers),"range":[startChar,endChar]? (one layer; default all text)} → {"styles":[{"id","name",attributes,"resolved"}],"current":{"character":id|null (mixed),"characterOverride":bool,"paragraph":id|null,"paragraphOverride":bool}})"},
};

}  // namespace

std::vector<CommandDescriptor> type_style_commands() { return families::build(kRows); }

}  // namespace lf::commands
