#pragma once
// The layer-effects pass: one layer (or a group's composited content)
// together with its layer style onto the accumulator. Exterior effects (drop
// shadows, outer glows, outside strokes, outer bevels) are painted over the
// backdrop, interior effects (overlays, satins, inner glows and shadows,
// inside strokes, inner bevels) over the layer's own colour as if it were
// solid inside its shape; the two are merged in the layer's blend mode and
// mixed with the backdrop by the layer's opacity. Within one effect kind the
// effect listed first is painted last (on top).

#include <cstdint>
#include <span>

#include "compose/effects_cache.h"
#include "compose/rgba_buffer.h"
#include "doc/effects.h"
#include "doc/layer.h"
#include "geom/rect.h"

namespace lf::compose {

class PatternCache;

// A shape's stroke rendered apart from its fill: the stroke's pixels over the
// content rectangle and, optionally, the layer mask's value per pixel (the
// content has the mask applied, the stroke pixels have not).
struct ShapeStrokeInput {
    const RgbaF32Buffer* stroke = nullptr;
    std::span<const float> mask;
};

// `content` is the layer's pixels over the working rectangle (masks applied),
// `acc` the backdrop, changed in place; `effects` the layer's effect maps
// (without them only the overlays can be painted); `frame` the layer frame
// (aligned gradients, stroke frames, default pattern origin), `canvas` the
// document canvas. Knockout is not applied here. Never fails.
void composite_with_effects(const doc::Layer& layer, const RgbaF32Buffer& content, RgbaF32Buffer& acc,
                            const EffectsEntry* effects, const geom::Rect& frame, const geom::Rect& canvas,
                            const PatternCache* patterns, const ShapeStrokeInput& stroke = {});

// How far the enabled effects of a style reach beyond the layer's pixels:
// per enabled item (the style's master switch not consulted) shadows
// distance + size, glows and strokes size, satin distance + size, bevels
// size + soften, overlays 0; non-finite reaches skipped; the largest, clamped
// to 0..512 and rounded up, plus 2.
std::int32_t effects_outset(const doc::Effects& effects);

}  // namespace lf::compose
