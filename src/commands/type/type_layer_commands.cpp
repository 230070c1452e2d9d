// Type layers: create, edit, style, rasterize, describe, and the font list.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

// Set Type Style lists the character keys and the paragraph keys after its own.
constexpr auto kSetStyleSchema = families::join(R"({"layer":id?,"range":[startChar,endChar]? (default all), )",
    R"("font":str,"fontStyle":str,"weight":100..900,"italic":bool,"size":0.1..=1296 pt,"color":"#rrggbb"|[r,g,b,a],"tracking":-1000..=10000 (1/1000 em),"leading":pt|"auto","baselineShift":pt,"horizontalScale":%,"verticalScale":%,"underline":bool,"strikethrough":bool,"fauxBold":bool,"fauxItalic":bool,"kerning":1/1000em (manual, after each character)|"metrics"|"optical"|"off","caps":"normal|small|all","baseline":"normal|superscript|subscript","ligatures":bool,"discretionaryLigatures":bool,"features":{"ss01":1},"variations":{"wght":650},"language":str)",
    R"(, paragraph keys: "align":"left|center|right|justify|justifyCenter|justifyRight|justifyAll","firstLineIndent":pt,"startIndent":pt,"endIndent":pt,"spaceBefore":pt,"spaceAfter":pt,"autoLeading":%,"direction":"auto|ltr|rtl","hyphenate":bool,"composer":"everyLine|singleLine"})");

constexpr families::Row kRows[] = {
    {.id = "type.create", .title = "New Type Layer", .menu = "Layer › New", .precondition = "needs_document",
     .schema = R"({"x":px,"y":px (baseline anchor of point text),"text":str,"box":[x,y,w,h]? (paragraph text),"name":str?,"align":"left|center|right|justify…"?,"orientation":"horizontal|vertical"="horizontal", …character keys: "font","size":pt=12,"color",…})"},
    {.id = "type.edit", .title = "Edit Type", .precondition = "needs_document",
     .schema = R"({"layer":id?,"text":str? (replace all, styles kept),"replace":{"start":char,"end":char,"text":str}?,"runs":[{"start":char,"end":char,…character keys}]?,"box":[x,y,w,h]? (to paragraph text),"point":[x,y]? (to point text),"move":[dx,dy]?,"transform":[a,b,c,d,e,f]?,"antialias":"none|sharp|crisp|strong|smooth"?,"name":str?,"kerning":1/1000em|"metrics"|"optical"|"off"? (with "range":[startChar,endChar]?, default all),"kernPair":{"at":caretChar,"by":1/1000em}? (Photoshop Alt+←/→: the pair before the caret becomes manual, its current kerning + by)})"},
    {.id = "type.setStyle", .title = "Set Type Style", .precondition = "needs_document",
     .schema = kSetStyleSchema.view()},
    {.id = "type.rasterize", .title = "Rasterize Type", .menu = "Layer › Rasterize", .precondition = "needs_document",
     .schema = R"({"layer":id?})"},
    {.id = "type.info", .title = "Type Layer Info", .precondition = "needs_document", .changes_document = false,
     .schema = R"({"layer":id?} → text, runs/paragraphs (char offsets + styles), shape, transform, path (type on a path: text-space cubic segments, closed, start as a fraction of the length), laid-out lines (text space px), bounds)"},
    {.id = "type.fonts", .title = "List Fonts", .precondition = "always_available", .changes_document = false,
     .schema = R"({"family":str? (faces of one family)})"},
};

}  // namespace

std::vector<CommandDescriptor> type_layer_commands() { return families::build(kRows); }

}  // namespace lf::commands
