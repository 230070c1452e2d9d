#pragma once
// The content of fill layers: a solid colour, a gradient or a pattern
// rendered over a rectangle, placed relative to the layer's frame.

#include "compose/context.h"
#include "compose/rgba_buffer.h"
#include "doc/fill.h"
#include "doc/layer.h"
#include "geom/rect.h"

namespace lf::compose {

// The fill over `rect` as straight RGBA: a solid colour in every pixel (Lab
// colours unclamped), a gradient placed in `frame`, or the pattern tile
// placed by the fill's link, phase, scale and angle (transparent when the
// pattern is missing). Solid fills ignore the thread's plate.
RgbaF32Buffer render_fill_content(const doc::Fill& fill, const geom::Rect& rect, const geom::Rect& frame,
                                  const PatternCache& patterns);

// The fill of a fill layer over `rect` for export: its own pattern cache over
// `patterns`, its frame the layer's visible bounds inside `rect`.
RgbaF32Buffer render_fill_layer_rgba(const doc::Layer& layer, const doc::Fill& fill, const geom::Rect& rect,
                                     std::span<const doc::DocumentPattern> patterns);

}  // namespace lf::compose
