#pragma once
// Gradient fills rendered over a rectangle: per pixel a position t along the
// gradient from the pixel's place in the frame, the colour from the ramp,
// and an optional dither that depends only on document coordinates (so tiles
// join without seams). The GPU compositor evaluates the same formulas.

#include <array>
#include <cstdint>

#include "compose/gradient_ramp.h"
#include "compose/rgba_buffer.h"
#include "doc/fill.h"
#include "geom/rect.h"

namespace lf::compose {

// t in 0..1 of the pixel (x, y) for a gradient of `style` placed in `frame`
// (bw, bh at least 1), clamped before the reversal.
float gradient_t(std::int32_t x, std::int32_t y, const geom::Rect& frame, const GradientPlacement& placement,
                 doc::GradientStyle style, bool reverse);

// A hash of the document position in 0..1.
float dither_noise(std::int32_t x, std::int32_t y);

// The pass over `rect`: rows on the shared pool, one row per task.
RgbaF32Buffer render_gradient_pixels(const geom::Rect& rect, const geom::Rect& frame, const GradientPlacement& placement,
                                     doc::GradientStyle style, bool reverse, bool dither, const GradientRamp& ramp);

// A gradient fill over `rect`, placed in `frame` (the placement normalised
// first); transparent for any other fill and for an empty rectangle.
RgbaF32Buffer render_gradient_fill(const doc::Fill& fill, const geom::Rect& rect, const geom::Rect& frame);

}  // namespace lf::compose
