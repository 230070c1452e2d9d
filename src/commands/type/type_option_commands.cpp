// Type menu: anti-aliasing, orientation, OpenType features, conversions, warp,
// missing fonts, placeholder text and default type styles.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "type.antiAlias.none", .title = "None", .menu = "Type › Anti-Alias", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?})"},
    {.id = "type.antiAlias.sharp", .title = "Sharp", .menu = "Type › Anti-Alias", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?})"},
    {.id = "type.antiAlias.crisp", .title = "Crisp", .menu = "Type › Anti-Alias", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?})"},
    {.id = "type.antiAlias.strong", .title = "Strong", .menu = "Type › Anti-Alias", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?})"},
    {.id = "type.antiAlias.smooth", .title = "Smooth", .menu = "Type › Anti-Alias", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?})"},
    {.id = "type.antiAlias.windowsLcd", .title = "Windows LCD", .menu = "Type › Anti-Alias", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?})"},
    {.id = "type.antiAlias.windows", .title = "Windows", .menu = "Type › Anti-Alias", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?})"},
    {.id = "type.orientation.horizontal", .title = "Horizontal", .menu = "Type › Orientation", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?})"},
    {.id = "type.orientation.vertical", .title = "Vertical", .menu = "Type › Orientation", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?})"},
    {.id = "type.openType.standardLigatures", .title = "Standard Ligatures", .menu = "Type › OpenType", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?,"on":bool? (default: toggle),"range":[startChar,endChar]? (default all)})"},
    {.id = "type.openType.contextualAlternates", .title = "Contextual Alternates", .menu = "Type › OpenType", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?,"on":bool? (default: toggle),"range":[startChar,endChar]? (default all)})"},
    {.id = "type.openType.discretionaryLigatures", .title = "Discretionary Ligatures", .menu = "Type › OpenType", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?,"on":bool? (default: toggle),"range":[startChar,endChar]? (default all)})"},
    {.id = "type.openType.swash", .title = "Swash", .menu = "Type › OpenType", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?,"on":bool? (default: toggle),"range":[startChar,endChar]? (default all)})"},
    {.id = "type.openType.oldstyle", .title = "Oldstyle", .menu = "Type › OpenType", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?,"on":bool? (default: toggle),"range":[startChar,endChar]? (default all)})"},
    {.id = "type.openType.stylisticAlternates", .title = "Stylistic Alternates", .menu = "Type › OpenType", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?,"on":bool? (default: toggle),"range":[startChar,endChar]? (default all)})"},
    {.id = "type.openType.titlingAlternates", .title = "Titling Alternates", .menu = "Type › OpenType", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?,"on":bool? (default: toggle),"range":[startChar,endChar]? (default all)})"},
    {.id = "type.openType.ornaments", .title = "Ornaments", .menu = "Type › OpenType", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?,"on":bool? (default: toggle),"range":[startChar,endChar]? (default all)})"},
    {.id = "type.openType.ordinals", .title = "Ordinals", .menu = "Type › OpenType", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?,"on":bool? (default: toggle),"range":[startChar,endChar]? (default all)})"},
    {.id = "type.openType.fractions", .title = "Fractions", .menu = "Type › OpenType", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?,"on":bool? (default: toggle),"range":[startChar,endChar]? (default all)})"},
    {.id = "type.createWorkPath", .title = "Create Work Path", .menu = "Type", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?})"},
    {.id = "type.convertToShape", .title = "Convert to Shape", .menu = "Type", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?})"},
    {.id = "type.rasterizeTypeLayer", .title = "Rasterize Type Layer", .menu = "Type", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?})"},
    {.id = "type.convertToParagraphText", .title = "Convert to Paragraph Text", .menu = "Type", .precondition = "can_convert_to_paragraph_text",
     .schema = R"({"layer":id?})"},
    {.id = "type.convertToPointText", .title = "Convert to Point Text", .menu = "Type", .precondition = "can_convert_to_point_text",
     .schema = R"({"layer":id?})"},
    {.id = "type.warpText", .title = "Warp Text…", .menu = "Type", .precondition = "needs_type_layer",
     .schema = R"({"layer":id?,"style":"none|arc|arcLower|arcUpper|arch|bulge|shellLower|shellUpper|flag|wave|fish|rise|fisheye|inflate|squeeze|twist"="arc","bend":-100..100=50,"horizontalDistortion":-100..100=0,"verticalDistortion":-100..100=0,"orientation":"horizontal|vertical"="horizontal"})"},
    {.id = "type.updateAllTextLayers", .title = "Update All Text Layers", .menu = "Type", .precondition = "needs_any_type_layer",
     .schema = R"({})"},
    {.id = "type.replaceAllMissingFonts", .title = "Replace All Missing Fonts", .menu = "Type", .precondition = "needs_any_type_layer",
     .schema = R"({} (with the default family))"},
    {.id = "type.resolveMissingFonts", .title = "Resolve Missing Fonts…", .menu = "Type", .precondition = "needs_any_type_layer",
     .schema = R"({"map":{"Missing Family":"Installed Family"}?} (no map: list the missing families))"},
    {.id = "type.pasteLoremIpsum", .title = "Paste Lorem Ipsum", .menu = "Type", .precondition = "needs_document",
     .schema = R"({"layer":id?,"at":char? (default end),"new":bool=false (new paragraph text layer)})"},
    {.id = "type.saveDefaultTypeStyles", .title = "Save Default Type Styles", .menu = "Type", .precondition = "needs_type_layer",
     .schema = R"({} (from the active type layer; new type layers start from them))"},
    {.id = "type.loadDefaultTypeStyles", .title = "Load Default Type Styles", .menu = "Type", .precondition = "needs_default_type_styles",
     .schema = R"({"layer":id?})"},
};

}  // namespace

std::vector<CommandDescriptor> type_option_commands() { return families::build(kRows); }

}  // namespace lf::commands
