#pragma once
// The region of the magic wand: pixels within a tolerance of the seed's
// colour, connected to the seed (scanline fill, 4-connected, work list on the
// heap) or anywhere in the area, optionally with an anti-aliased edge.

#include <cstdint>
#include <optional>
#include <span>

#include "geom/rect.h"
#include "ops/select/selection_mask.h"

namespace lf::ops::select {

// floor(tolerance + 0.001), at least 0; NaN gives 0, huge values saturate.
std::int32_t tolerance_levels(float tolerance);

// `pixels`: one packed 4-byte pixel per pixel of `area`, row-major; all four
// bytes take part in the test. None when the seed lies outside `area`.
std::optional<MaskRegion> flood_fill_mask(std::span<const std::uint32_t> pixels, const geom::Rect& area,
                                          std::int32_t seed_x, std::int32_t seed_y, float tolerance, bool contiguous,
                                          bool anti_alias);

}  // namespace lf::ops::select
