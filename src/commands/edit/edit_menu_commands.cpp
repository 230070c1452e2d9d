// Edit menu: fade, purge, content-aware fill and scale, find and replace, brush
// and custom shape definitions and the preset manager. The purge checks refuse
// with "nothing to purge", "the clipboard is empty" and "no history to purge".

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "edit.fade", .title = "Fade…", .menu = "Edit", .precondition = "fade_available", .shortcut = "Cmd+Shift+F",
     .schema = R"({"opacity":0..100=100,"mode":"normal|multiply|screen|overlay|softLight|hardLight|darken|lighten|difference|color|luminosity"})"},
    {.id = "edit.purge.undo", .title = "Undo", .menu = "Edit › Purge", .precondition = "can_purge_undo",
     .schema = R"({})"},
    {.id = "edit.purge.clipboard", .title = "Clipboard", .menu = "Edit › Purge", .precondition = "can_purge_clipboard",
     .schema = R"({})"},
    {.id = "edit.purge.histories", .title = "Histories", .menu = "Edit › Purge", .precondition = "can_purge_histories",
     .schema = R"({})"},
    {.id = "edit.purge.videoCache", .title = "Video Cache", .menu = "Edit › Purge", .precondition = "always_available",
     .schema = R"({})"},
    {.id = "edit.purge.all", .title = "All", .menu = "Edit › Purge", .precondition = "can_purge_all",
     .schema = R"({})"},
    {.id = "edit.contentAwareFill", .title = "Content-Aware Fill…", .menu = "Edit", .precondition = "content_aware_fill_available",
     .schema = R"({"sampling":"auto|rectangular|custom","margin":px?,"area":[x,y,w,h]?,"channel":index|name?,"colorAdaptation":"default|none|high|veryHigh","rotationAdaptation":"none|low|medium|high|full","scale":bool=false,"mirror":bool=false,"output":"current|new|duplicate","seed":u64=1})"},
    {.id = "edit.contentAwareScale", .title = "Content-Aware Scale", .menu = "Edit", .precondition = "content_aware_scale_available", .shortcut = "Cmd+Alt+Shift+C",
     .schema = R"({"width":px?,"height":px?,"scaleX":1..400=100,"scaleY":1..400=100,"amount":0..100=100,"protect":"none"|channel index|name,"protectSkinTones":bool=false})"},
    {.id = "edit.findAndReplaceText", .title = "Find and Replace Text…", .menu = "Edit", .precondition = "find_replace_available",
     .schema = R"({"find":text,"replace":text,"action":"changeAll|find|change|changeFind","caseSensitive":bool=false,"wholeWord":bool=false,"forward":bool=true,"allLayers":bool=true})"},
    {.id = "edit.defineBrushPreset", .title = "Define Brush Preset…", .menu = "Edit", .precondition = "define_brush_available",
     .schema = R"({"name":text})"},
    {.id = "edit.defineCustomShape", .title = "Define Custom Shape…", .menu = "Edit", .precondition = "custom_shape_available",
     .schema = R"({"name":text,"path":"work|<saved path name>"?})"},
    {.id = "edit.presets.presetManager", .title = "Preset Manager…", .menu = "Edit › Presets", .precondition = "always_available",
     .schema = R"({"action":"list|rename|delete|move","kind":"brushes|customShapes|patterns","index":n?,"name":str?,"newName":str?,"to":n?})"},
    {.id = "edit.presets.exportImportPresets", .title = "Export/Import Presets…", .menu = "Edit › Presets", .precondition = "always_available",
     .schema = R"({"action":"export|import","kinds":["brushes","customShapes"]?,"data":json (import),"includeBuiltins":bool=false})"},
};

}  // namespace

std::vector<CommandDescriptor> edit_menu_commands() { return families::build(kRows); }

}  // namespace lf::commands
