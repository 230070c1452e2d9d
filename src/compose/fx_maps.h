#pragma once
// The coverage maps of one layer's style over its effect region, computed in
// one call and kept by the effects cache: one list of maps per enabled effect
// (shadows, glows and satin one map, bevels a highlight and a shadow map,
// overlays and strokes none), the bevel kinds, the distance fields stroke
// effects need, the frames of gradient strokes, and the layer's shape.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "compose/fx_bevel.h"
#include "compose/fx_map.h"
#include "doc/effects.h"
#include "doc/layer.h"
#include "geom/rect.h"

namespace lf::compose::effects {

struct FxMaps {
    // The layer's coverage over the region, as handed in.
    Map shape;
    // One entry per enabled effect, in the layer's effect order.
    std::vector<std::vector<Map>> maps;
    // One BevelRegion per enabled effect; 0 for effects that are no bevel.
    std::vector<std::uint8_t> kinds;
    // One per distinct band width of the enabled gradient-painted strokes.
    std::vector<std::pair<float, geom::Rect>> stroke_frames;
    // Fast inside and outside fields of the shape, when a Stroke is enabled.
    std::optional<std::vector<float>> inside;
    std::optional<std::vector<float>> outside;
    // Fast outside field of the locally normalised shape (shape layers).
    std::optional<std::vector<float>> outline;
    geom::Rect region;
    // The layer is a shape whose stroke outlines an unfilled path.
    bool vector_stroke = false;

    // The estimated size: 4 bytes x samples per plane x (shape + every map +
    // the optional fields present).
    std::uint64_t byte_estimate() const;
};

// The maps of every enabled effect of the layer (the style's master switch is
// the caller's). `shape` has the region's size; `texture` and `patterns` are
// handed to bevel textures. Never fails.
FxMaps build_maps(const doc::Layer& layer, Map shape, const geom::Rect& region, float light_angle,
                  float light_altitude, const TexturePlacement& texture, const PatternSource& patterns);

// A drop shadow (inner false) or inner shadow map; (x0, y0) positions noise.
Map shadow_map(const Map& shape, const doc::Shadow& shadow, float light_angle, bool inner, std::int32_t x0,
               std::int32_t y0);
Map satin_map(const Map& shape, const doc::Satin& satin);

// The map moved by (dx, dy) with bilinear weights; `fill` shifted in.
Map shifted(const Map& map, float dx, float dy, float fill);
// `values` over `region` read over `target`; `fill` where the region does not reach.
std::vector<float> crop(const geom::Rect& region, std::span<const float> values, const geom::Rect& target,
                        float fill);

// The layer's style is switched on with at least one enabled effect.
bool has_active_effects(const doc::Layer& layer);

// A whole-pixel offset of an angle (degrees) and a distance, halves away from
// zero: (-cos a, sin a) x distance.
std::pair<std::int32_t, std::int32_t> light_offset(float angle_deg, float distance);

}  // namespace lf::compose::effects
