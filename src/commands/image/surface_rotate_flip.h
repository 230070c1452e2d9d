#pragma once
// Turning or mirroring a surface within a canvas: every pixel that differs
// from the default pixel moves to its place in the turned canvas; content
// outside the canvas moves by the same formulas (and may land at negative
// coordinates). The default pixel stays.

#include <cstdint>

#include "raster/surface.h"
#include "commands/engine_names.h"

namespace lf::commands {

// 0 flip horizontally, 1 flip vertically, 2 rotate 180°, 3 rotate 90°
// clockwise, 4 rotate 90° counter-clockwise.
enum class RotateFlip : std::uint8_t { FlipHorizontal, FlipVertical, Rotate180, Rotate90Cw, Rotate90Ccw };

// Destination of source pixel (x, y) in a canvas of width w and height h
// (the size before the operation): (w-1-x, y), (x, h-1-y), (w-1-x, h-1-y),
// (h-1-y, x), (y, w-1-x).
raster::Surface rotate_flip(const raster::Surface& surface, RotateFlip op, std::int32_t width, std::int32_t height);

}  // namespace lf::commands
