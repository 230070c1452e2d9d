// Clipboard, merge visible, the automatic corrections, last-state toggle,
// transform again and single ruler guides.

#include "commands/families.h"
#include "commands/table.h"
#include "commands/layer/layer_merge.h"
#include "engine/preconditions.h"
#include "commands/edit/clipboard_commands.h"
#include "commands/adjust/auto_adjust.h"
#include "commands/edit/last_state_toggle.h"
#include "commands/transform/transform_again.h"
#include "commands/view/guides.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "edit.cut", .title = "Cut", .menu = "Edit", .shortcut = "Cmd+X",
     .schema = R"({})", .check = needs_editable_pixel_layer, .run = run_edit_cut},
    {.id = "edit.copy", .title = "Copy", .menu = "Edit", .shortcut = "Cmd+C",
     .schema = R"({})", .check = needs_layer_pixels, .run = run_edit_copy},
    {.id = "edit.copyMerged", .title = "Copy Merged", .menu = "Edit", .shortcut = "Cmd+Shift+C",
     .schema = R"({})", .check = needs_document, .run = run_edit_copy_merged},
    {.id = "edit.paste", .title = "Paste", .menu = "Edit", .shortcut = "Cmd+V",
     .schema = R"({"center":[x,y]? (view centre; default keeps the position when it overlaps the canvas)} (with no document open: a new document from the clipboard))", .check = needs_clipboard_image, .run = run_edit_paste},
    {.id = "file.newFromClipboard", .title = "New from Clipboard", .menu = "File",
     .schema = R"({} (a new document the size of the clipboard image, holding it as one layer))", .check = needs_clipboard_image, .run = run_new_from_clipboard},
    {.id = "edit.pasteSpecial.pasteInPlace", .title = "Paste in Place", .menu = "Edit › Paste Special", .shortcut = "Cmd+Shift+V",
     .schema = R"({})", .check = needs_document_and_clipboard_image, .run = run_paste_in_place},
    {.id = "layer.new.layerViaCopy", .title = "Layer via Copy", .menu = "Layer › New", .shortcut = "Cmd+J",
     .schema = R"({})", .check = needs_document, .run = run_layer_via_copy},
    {.id = "layer.new.layerViaCut", .title = "Layer via Cut", .menu = "Layer › New", .shortcut = "Cmd+Shift+J",
     .schema = R"({})", .check = needs_editable_pixel_layer, .run = run_layer_via_cut},
    {.id = "layer.mergeVisible", .title = "Merge Visible", .menu = "Layer", .shortcut = "Cmd+Shift+E",
     .schema = R"({})", .check = needs_document, .run = run_merge_visible},
    {.id = "image.autoTone", .title = "Auto Tone", .menu = "Image", .shortcut = "Cmd+Shift+L",
     .schema = R"({})", .check = needs_editable_pixel_layer, .run = run_auto_tone},
    {.id = "image.autoContrast", .title = "Auto Contrast", .menu = "Image", .shortcut = "Cmd+Alt+Shift+L",
     .schema = R"({})", .check = needs_editable_pixel_layer, .run = run_auto_contrast},
    {.id = "image.autoColor", .title = "Auto Color", .menu = "Image", .shortcut = "Cmd+Shift+B",
     .schema = R"({})", .check = needs_editable_pixel_layer, .run = run_auto_color},
    {.id = "edit.toggleLastState", .title = "Toggle Last State", .menu = "Edit", .shortcut = "Cmd+Alt+Z",
     .schema = R"({})", .check = needs_document, .run = run_toggle_last_state},
    {.id = "edit.transform.again", .title = "Again", .menu = "Edit › Transform", .shortcut = "Cmd+Shift+T",
     .schema = R"({})", .check = needs_document, .run = run_transform_again},
    {.id = "edit.transform.againCopy", .title = "Transform Again on a Copy", .shortcut = "Cmd+Alt+Shift+T",
     .schema = R"({} (duplicates the active layer and repeats the last transform on the copy: step and repeat))", .check = needs_document, .run = run_transform_again_copy},
};

}  // namespace

std::vector<CommandDescriptor> clipboard_guide_commands() {
    std::vector<CommandDescriptor> out = families::build(kRows);
    std::vector<CommandDescriptor> guides = guide_commands();
    out.insert(out.end(), guides.begin(), guides.end());
    return out;
}

}  // namespace lf::commands
