#pragma once
// Cut, Copy, Copy Merged, Paste, Paste in Place, New from Clipboard, Layer
// via Copy and Layer via Cut, around the engine's clipboard image.

#include <string>
#include <utility>

#include "doc/document.h"
#include "engine/clipboard_image.h"
#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// The active layer must hold pixels: a smart object answers "the smart
// object is not directly editable", other kinds "the active layer has no pixels".
std::expected<void, std::string> needs_editable_pixel_layer(const Engine& engine);
// A pixel layer, or a type, shape or smart-object layer with a cached raster.
std::expected<void, std::string> needs_layer_pixels(const Engine& engine);
// "the clipboard is empty" (needs no document).
std::expected<void, std::string> needs_clipboard_image(const Engine& engine);
std::expected<void, std::string> needs_document_and_clipboard_image(const Engine& engine);

// The source's pixels inside the selection (all of them without one), cut to
// the canvas, in the source's mode and sample type with alpha scaled by the
// selection, with the bounds of the pixels that are not all zero.
std::pair<geom::Rect, raster::Surface> extract_selected_pixels(const raster::Surface& source,
                                                               const std::optional<raster::Surface>& selection,
                                                               const geom::Rect& canvas);

// Stores the selected pixels of the active layer (or, merged, of the
// composite) as the clipboard image; {"bounds": [x, y, w, h]}.
CommandResult copy_merged_or_layer(Engine& engine, bool merged);

CommandResult run_edit_cut(Engine& engine, const Json& params);
CommandResult run_edit_copy(Engine& engine, const Json& params);
CommandResult run_edit_copy_merged(Engine& engine, const Json& params);
// {"center": [x, y]?} → {"layer", "offset"}; without a document, a new one.
CommandResult run_edit_paste(Engine& engine, const Json& params);
CommandResult run_paste_in_place(Engine& engine, const Json& params);
// → {"document", "width", "height"}.
CommandResult run_new_from_clipboard(Engine& engine, const Json& params);
CommandResult run_layer_via_copy(Engine& engine, const Json& params);
CommandResult run_layer_via_cut(Engine& engine, const Json& params);

}  // namespace lf::commands
