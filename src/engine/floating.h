#pragma once
// Floating selection pixels: select.float cuts the selected pixels of the
// active layer into a piece of their own, later calls move it by whole
// pixels, and the piece goes back into its layer with select.drop or the
// commit the engine runs before any other command ("Move Selected Pixels").
// Until then the document itself is unchanged.

#include <cstdint>
#include <memory>
#include <utility>

#include "doc/document.h"
#include "engine/command.h"

namespace lf::engine {

class Engine;

// Never changed after it is made; shared by reference count.
struct FloatingPiece {
    doc::LayerId layer = 0;
    // The layer's pixels with the lifted part cut out; always with alpha.
    raster::Surface remaining;
    // The lifted pixels, transparent elsewhere; same format as `remaining`.
    raster::Surface floating;
};

// The floating state of an open document.
struct FloatingState {
    std::shared_ptr<const FloatingPiece> piece;
    doc::LayerId layer = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    // The document revision at which the piece was lifted.
    std::uint64_t revision = 0;
};

// Cuts the selected pixels of a raster layer out: (remaining, floating). Reads only.
std::expected<std::pair<raster::Surface, raster::Surface>, CommandError> lift_floating_pixels(
    const doc::Document& document, doc::LayerId layer);
// A changed copy of the document with the piece composited back at (dx, dy).
std::expected<doc::Document, CommandError> drop_floating_pixels(const FloatingPiece& piece,
                                                                const doc::Document& document, std::int32_t dx,
                                                                std::int32_t dy);
// A copy of `surface` with every pixel moved by (dx, dy).
raster::Surface offset_surface(const raster::Surface& surface, std::int32_t dx, std::int32_t dy);

// Drops the active document's current piece into its layer as one history
// step ("Move Selected Pixels") with the selection moved by the same offset;
// answers {"dropped": bool, "offset": [dx, dy]}. A stale or absent piece
// drops nothing ({"dropped": false}).
CommandResult commit_floating_selection(Engine& engine);

// Precondition and run operations of select.float and select.drop.
std::expected<void, std::string> can_float_selection(const Engine& engine);
CommandResult run_select_float(Engine& engine, const Json& params);
CommandResult run_select_drop(Engine& engine, const Json& params);

}  // namespace lf::engine
