#pragma once
// What the effects cache and its callers need besides the effects renderer:
// the fingerprint of a layer's appearance (the layer part of the cache key),
// the alpha plane effects are computed from, the layers whose effects a tiled
// composite renders before its tiles start, and the frame a gradient stroke
// effect was placed in (for the GPU compositor).

#include <optional>
#include <vector>

#include "core/siphash.h"
#include "doc/document.h"
#include "doc/layer.h"
#include "geom/rect.h"

namespace lf::compose {

struct CompositeCtx;

// Feeds the layer's appearance into the hasher: id, visibility, opacity, fill
// opacity, the content (children, descriptions of adjustments and fills, the
// tile-serial fingerprint of rasters and cached rasters), masks, the vector
// mask and the effects settings, then 0xFE. The name is left out. Pixel data
// enter through tile serials, never addresses and never pixels.
void hash_appearance(const doc::Layer& layer, core::SipHasher13& hasher);

// The layer's effect source alpha over `rect`, one value per pixel: for a
// filled shape without an outward stroke the exact path edge where its raster
// is empty nearby and the raster's alpha where it has pixels (masks applied);
// for any other layer its content's alpha.
std::vector<float> effect_source_alpha(const doc::Layer& layer, const geom::Rect& rect, const CompositeCtx& ctx);

// The visible layers with enabled effects that are not empty in `rect`,
// groups searched down to the group-depth limit; a hidden base hides its
// clipping run, a hidden clipped layer only itself. Callers pass depth 0.
void collect_layers_with_effects(const doc::LayerList& layers, const geom::Rect& rect, std::size_t depth,
                                 std::vector<const doc::Layer*>& out);

// The frame the effects renderer recorded for a gradient-painted stroke
// effect of the layer; none for other paints or without enabled effects.
std::optional<geom::Rect> stroke_gradient_bounds(const doc::Document& document, const doc::Layer& layer,
                                                 const doc::StrokeFx& stroke);

}  // namespace lf::compose
