#pragma once
// Moving layers by whole pixels: everything a layer holds on the raster side
// (pixels, a linked mask, type and smart-object placement, an artboard and a
// group's children) and its vector side (a linked vector mask, shape paths
// with the shape drawn again), and a list of moves applied with the position
// lock check.

#include <cstdint>
#include <vector>

#include "doc/document.h"
#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

struct LayerMove {
    doc::LayerId layer = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

// The raster side of a move; artboard edges saturate at the 32-bit limits.
void translate_layer_by(doc::Layer& layer, std::int32_t dx, std::int32_t dy);
// The vector side: a linked vector mask, shape paths (the shape drawn again
// in `format` over `canvas`: the document's working format and canvas), group children.
void translate_layer_vectors(const color::PixelFormat& format, const geom::Rect& canvas, doc::Layer& layer,
                             std::int32_t dx, std::int32_t dy);

// Applies the moves in order inside `document` (a copy being edited); (0, 0)
// moves are skipped. A layer whose locks, or those of a group above it, have
// `position` or `all` set fails with "layer "{}" is position-locked" (before
// the existence check); an id that names no layer gives NoSuchLayer.
std::expected<void, CommandError> apply_layer_moves(doc::Document& document, const std::vector<LayerMove>& moves);

}  // namespace lf::commands
