#pragma once
// Flipping and rotating the whole canvas by quarter turns: every raster of
// the document (layers, masks, caches, extra channels, quick mask,
// selection) turned with the canvas, its vector geometry and guides mapped by
// the same affine, in one history step.

#include <string>
#include <vector>

#include "doc/document.h"

#include "engine/command.h"
#include "commands/image/surface_rotate_flip.h"
#include "geom/affine.h"
#include "commands/engine_names.h"

namespace lf::commands {

// The map of document coordinates of an operation on a w x h canvas.
geom::Affine canvas_affine(RotateFlip op, std::int32_t width, std::int32_t height);

// Every raster of every layer (groups entered): the mask, the fill cache, the
// pixels, the type, shape and smart-object caches and the smart-filter mask.
void rotate_flip_layer_surfaces(doc::LayerList& layers, RotateFlip op, std::int32_t width, std::int32_t height);

// The whole operation on a document copy (canvas size swapped for quarter turns).
void rotate_flip_document(doc::Document& document, RotateFlip op);

// Commits the turned active document under `label`; NoActiveDocument without one.
CommandResult rotate_canvas(Engine& engine, std::string label, RotateFlip op);

CommandResult run_flip_canvas_horizontal(Engine& engine, const Json& params);
CommandResult run_flip_canvas_vertical(Engine& engine, const Json& params);
CommandResult run_rotate_canvas_180(Engine& engine, const Json& params);
CommandResult run_rotate_canvas_90cw(Engine& engine, const Json& params);
CommandResult run_rotate_canvas_90ccw(Engine& engine, const Json& params);

// The descriptors of the five Image Rotation commands above (no parameters).
std::vector<CommandDescriptor> canvas_rotation_commands();

}  // namespace lf::commands
