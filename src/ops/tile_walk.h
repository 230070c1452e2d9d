#pragma once
// Walks over the 256 x 256 tile cells of a rectangle, and the small shared
// passes that go with per-tile and per-pixel work: circular neighbourhoods,
// selection coverage, the pixel hash of noise filters, jittered cells, the
// displacement-map fetch and the halftone row pass.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "geom/rect.h"
#include "ops/filter/float_image.h"

namespace lf::ops {

// The tile cells a rectangle covers, walked row by row (columns left to right)
// from the front, or in exactly the reverse order from the back (the two ends
// never yield a cell twice); each cell is yielded clipped to the rectangle.
// Negative coordinates fall in the tile below them.
struct TileRectIter {
    geom::Rect rect;
    std::int32_t first_col = 0, last_col = -1;
    std::int32_t first_row = 0, last_row = -1;
    // Cells in walk order are numbered from 0; [front, back) are still to come.
    std::int64_t front = 0, back = 0;

    explicit TileRectIter(const geom::Rect& r);
    std::optional<geom::Rect> next();
    std::optional<geom::Rect> next_back();
};

inline std::optional<geom::Rect> tile_rect_iter_next(TileRectIter& it) { return it.next(); }

// A displacement grid of a mesh warp: one (x, y) offset per grid point, row
// by row, points `spacing` pixels apart from `origin`.
struct DisplacementGrid {
    std::span<const std::array<float, 2>> offsets;
    std::size_t columns = 0;
    std::size_t rows = 0;
    std::int32_t origin_x = 0;
    std::int32_t origin_y = 0;
    double spacing = 1.0;
};

// The tile cell (tx, ty) clipped to `rect` when a grid point within two grid
// cells of it moves (an offset not exactly 0; NaN counts as moving); else none.
std::optional<geom::Rect> grid_moves_tile(const DisplacementGrid& grid, const geom::Rect& rect, std::int32_t tx,
                                          std::int32_t ty);

// The tile walk over a rectangle that skips the cells the grid leaves still.
struct WarpTileIter {
    TileRectIter tiles;
    DisplacementGrid grid;
    std::optional<geom::Rect> next();
};

// Offsets (dx, dy) with dx^2 + dy^2 <= r (r + 1), dy outer and dx inner, both
// ascending: the pixels within r + 1/2 of the centre.
struct DiscOffsets {
    std::int32_t r = 0;
    std::int32_t dx = 0, dy = 0;
    explicit DiscOffsets(std::int32_t radius) : r(radius < 0 ? 0 : radius), dx(-r), dy(-r) {}
    std::optional<std::pair<std::int32_t, std::int32_t>> next();
};

// A selection mask as one byte of coverage per pixel over its rectangle.
struct CoverageMaskView {
    geom::Rect rect;
    std::span<const std::uint8_t> bytes;
};

// Coverage of each pixel of `rect` (rows top to bottom): byte / 255 inside the
// mask's rectangle, 0 outside; without a mask, nothing.
struct SelectionCoverageIter {
    geom::Rect rect;
    std::optional<CoverageMaskView> mask;
    std::int64_t index = 0;
    std::optional<float> next();
};

// The 32-bit pixel hash of the noise filters: a value in [0, 1), 24 bits.
float noise_hash(std::uint32_t v);

// The cell whose jittered point (from the seed) is nearest the centre of
// pixel (x, y), for cells of size `s` from origin (ox, oy).
std::pair<std::int32_t, std::int32_t> nearest_jittered_cell(std::int32_t x, std::int32_t y, float ox, float oy,
                                                            float s, std::uint32_t seed);

// Displace's map read: (x, y) clamped to the w x h window, moved by the
// offset, the map's sample there (0 outside the map).
float displace_map_fetch(std::int32_t x, std::int32_t y, const FloatImage& map, std::int32_t w, std::int32_t h,
                         std::int32_t ox, std::int32_t oy, std::size_t channel);

// Halftone Pattern's row pass: every sample s of the plane (rows of `width`)
// becomes (1 + 0.3 p) s for the pattern ("circle", "line", else "dot").
void halftone_modulate_rows(std::span<float> plane, std::size_t width, std::string_view pattern, double frequency,
                            double origin, double cx, double cy);

}  // namespace lf::ops
