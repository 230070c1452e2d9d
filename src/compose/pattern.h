#pragma once
// Pattern tiles as the compositor samples them: a pattern converted once per
// composite to premultiplied RGBA f32, placed on the canvas by an origin, an
// angle and a scale, and read with bilinear taps that wrap around the tile.
// Fill layers, pattern overlays and bevel textures all sample through here.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "compose/psblend.h"
#include "doc/pattern.h"
#include "geom/rect.h"

namespace lf::compose::pattern {

// A pattern ready for sampling: width x height premultiplied RGBA pixels,
// row-major. Width and height are at least 1 for every tile the pattern
// cache hands out.
struct Tile {
    std::vector<Pixel> pixels;
    std::int64_t width = 0;
    std::int64_t height = 0;

    // Straight RGBA at tile coordinates (u, v): the four neighbouring tile
    // pixels (wrapped with the Euclidean remainder) weighted bilinearly in
    // premultiplied form, taps of zero row or column weight not read; the
    // colour divided back by the summed alpha, the alpha capped at 1;
    // transparent when no alpha was gathered. On an ink plate the colour is
    // given as the plate's inverted inks.
    Pixel sample(double u, double v) const;
};

// The pattern's pixels read as sRGB RGBA and premultiplied; none for a
// pattern of zero width or height.
std::optional<Tile> pattern_to_rgba_f32(const doc::DocumentPattern& pattern);

// Where the tile lies on the canvas.
struct Placement {
    // Document position of tile coordinate (0, 0).
    double ox = 0;
    double oy = 0;
    double cos = 1;
    double sin = 0;
    double inv_scale = 1;

    // The placement of a pattern fill: the frame's top-left corner (when the
    // pattern is linked to the layer and the frame is not empty) plus the
    // phase; the angle in degrees; 1 / scale for finite scales above 0.001,
    // full size otherwise.
    static Placement for_fill(const geom::Rect& frame, bool link, std::array<float, 2> phase, float scale,
                              float angle);

    // Tile coordinates of the pixel whose top-left corner is (x, y).
    std::array<double, 2> map(std::int64_t x, std::int64_t y) const {
        const double dx = static_cast<double>(x) - ox;
        const double dy = static_cast<double>(y) - oy;
        return {(cos * dx - sin * dy) * inv_scale, (sin * dx + cos * dy) * inv_scale};
    }
};

// The rectangle's pixels, row by row, into `out` (at least w x h entries).
void render(const Tile& tile, const Placement& placement, const geom::Rect& rect, std::span<Pixel> out);

}  // namespace lf::compose::pattern
