#pragma once
// Ink pixels of the CMYK compositing path: the four inks stored inverted
// (1 - C, 1 - M, 1 - Y, 1 - K, so that 1 is paper white and every blend mode
// keeps its RGB meaning on each plate) and straight alpha.

#include <array>
#include <span>
#include <vector>

#include "color/blend_mode.h"
#include "compose/context.h"
#include "compose/rgba_buffer.h"
#include "doc/fill.h"
#include "doc/layer.h"
#include "geom/rect.h"

namespace lf::compose {

using InkPixel = std::array<float, 5>;

struct InkBuffer {
    geom::Rect rect;
    std::vector<InkPixel> pixels;

    static InkBuffer transparent(const geom::Rect& rect);
};

// An ink pixel as straight sRGB: transparent for alpha <= 0, else the CMYK
// conversion of the inks with the thread's transform.
Pixel ink_to_srgb(const InkPixel& ink);

// A fill layer's fill over `rect` as ink pixels for a CMYK document: a solid
// colour's inverted inks everywhere, gradients and patterns placed in `frame`
// and rendered on the C, M, Y plate and on the K plate.
std::vector<InkPixel> render_fill_cmyk(const doc::Fill& fill, const geom::Rect& rect, const geom::Rect& frame,
                                       const PatternCache& patterns);

// render_fill_cmyk with a pattern cache of its own over `patterns`, the frame
// the layer's visible bounds inside `rect` (the PSD exporter's fill layers).
std::vector<InkPixel> render_fill_layer_cmyk(const doc::Layer& layer, const doc::Fill& fill, const geom::Rect& rect,
                                             std::span<const doc::DocumentPattern> patterns);

// A gradient or pattern fill rendered with the thread's plate set to `plate`.
RgbaF32Buffer render_fill_for_plate(const doc::Fill& fill, const geom::Rect& rect, const geom::Rect& frame,
                                    const PatternCache& patterns, std::uint8_t plate);

}  // namespace lf::compose
