#pragma once
// Selection masks in their three travelling forms and the ways a new mask is
// merged into the current selection.
//
//  - selection surface: Grayscale U8 without alpha, default 0, coverage b/255;
//    no selection is the absence of a surface;
//  - MaskRegion: bytes over a rectangle (the byte route of the magic wand);
//  - coverage array: one f32 per pixel of a rectangle, row-major, 0..1.
//
// Every function here is pure: the current selection is never changed; a
// result keeping parts of it is a copy whose tiles are shared copy-on-write.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "geom/rect.h"
#include "raster/surface.h"

namespace lf::ops::select {

enum class SelectionMode : std::uint8_t { Replace = 0, Add = 1, Subtract = 2, Intersect = 3 };

// "add", "subtract", "intersect"; any other word means Replace.
SelectionMode selection_mode_from_word(std::string_view word);

struct MaskRegion {
    geom::Rect rect;
    std::vector<std::uint8_t> bytes;  // rect width x height, row-major
};

// Coverage to byte: clamp to 0..1, x 255, + 0.5, truncated; NaN gives 0.
std::uint8_t to_byte(float coverage);

// An empty selection surface (no tiles).
raster::Surface empty_selection_surface();

// The selection's coverage over `rect` (zeros without a selection; empty for
// an empty rect).
std::vector<float> selection_coverage_in_rect(const std::optional<raster::Surface>& selection,
                                              const geom::Rect& rect);
// A selection surface holding `bytes` over `rect`; tiles whose part is all
// zero are never created.
raster::Surface mask_bytes_to_surface(std::span<const std::uint8_t> bytes, const geom::Rect& rect);
// Always a surface; missing values count as 0.
raster::Surface selection_from_coverage(std::span<const float> coverage, const geom::Rect& rect);

// The byte route: the new region merged by mode; none when nothing stays
// selected. Add and Subtract keep the current selection outside the region's
// rect, Intersect drops it.
std::optional<raster::Surface> combine_selection_bytes(const std::optional<raster::Surface>& current,
                                                       const MaskRegion* fresh, SelectionMode mode);
// The coverage route: the result holds nothing outside `rect`.
std::optional<raster::Surface> combine_selection_mask(const std::optional<raster::Surface>& current,
                                                      std::span<const float> coverage, const geom::Rect& rect,
                                                      SelectionMode mode);

// Coverage over `rect` quantised to bytes (values past the end count as 0).
MaskRegion coverage_to_region(std::span<const float> coverage, const geom::Rect& rect);

// The smallest rectangle holding every non-zero pixel of the region; empty when none.
geom::Rect mask_bounds(const MaskRegion& region);

// `r` grown by `by` pixels on every side, saturating at the 32-bit limits.
geom::Rect grown_rect(const geom::Rect& r, std::int64_t by);

}  // namespace lf::ops::select
