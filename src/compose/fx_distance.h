#pragma once
// Distance fields of the layer-style renderer: how far a pixel lies from the
// edge of a layer's shape. The exact Euclidean transform (two linear passes
// of the one-dimensional transform) with the nearest seed, a fast chamfer
// transform, local normalisation of soft coverage, sub-pixel refinement along
// the edge normal, and the inside and outside fields built from them.
//
// Sign convention: an inside field holds, for covered pixels, their distance
// from the edge minus 1/2 and -0.5 for uncovered pixels; an outside field the
// reverse. The coverage of a band of width r along the edge is
// clamp(r + 0.5 - d, 0, 1). Maps of width or height 0 give empty fields.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "compose/fx_map.h"

namespace lf::compose::effects {

struct EdgeNormal {
    float nx = 0, ny = 0, magnitude = 0;
};
// The unit Sobel gradient of min(map, 1) at (x, y) (0 outside the map),
// pointing into the shape; none when its magnitude is below 0.001.
std::optional<EdgeNormal> edge_normal(const Map& map, std::int64_t x, std::int64_t y);

struct DistanceResult {
    std::vector<float> distance;       // pixels
    std::vector<std::uint64_t> nearest;  // pixel index x + w y of the nearest seed
};

// Euclidean distance of every pixel centre to the nearest seed centre (about
// 1e10 everywhere without seeds). Linear in the number of pixels.
DistanceResult exact_distance(std::span<const std::uint8_t> seeds, std::size_t w, std::size_t h);
// Two raster passes over eight neighbours (weights 1, sqrt 2, sqrt 5) on the
// start values (0 or small for seeds, FAR_VALUE elsewhere).
DistanceResult chamfer_distance(std::vector<float> values, std::size_t w, std::size_t h);

// Covered pixels divided by the largest value of their 3 x 3 neighbourhood
// (at most 1); other pixels kept.
Map normalize_local_max(const Map& map);

// The distance of p, whose nearest edge pixel e lies at exact distance d,
// corrected along e's edge normal where the edge is straight: moves by at most
// one pixel, never on corners sharper than about 30 degrees. sign +1 for
// inside fields, -1 for outside fields.
float refine_edge_distance(const Map& map, std::int64_t px, std::int64_t py, std::int64_t ex, std::int64_t ey,
                           float d, float sign, float offset);

Map inside_distance(const Map& map, bool fast);
Map outside_distance(const Map& map, bool fast);
Map outside_distance_refined(const Map& map);

// The seven fields the callers (and the GPU compositor) ask for by number.
enum class DistanceKind : std::uint8_t {
    OutsidePrecise = 0,
    OutsideRefined = 1,
    InsidePrecise = 2,
    OutsideFast = 3,
    OutsideFastInverted = 4,      // of 1 - v
    InsideFast = 5,
    OutsideFastNormalized = 6,    // of normalize_local_max
};
Map distance_field(DistanceKind kind, const Map& map);

}  // namespace lf::compose::effects
