#pragma once
// The working buffer of CMYK documents and the pieces the ink-space layer
// stack is built from.
//
// CMYK documents are composited in ink space, not through RGB. Each of the
// four inks is held as the working value v = 1 - ink (ink as the document's
// CMYK surfaces store it, 0 = no ink): 1 is bare paper on that plate, 0 full
// ink. Every blend mode then keeps its RGB meaning on each plate (Multiply
// darkens, Screen lightens). Alpha is straight.
//
// Gradients, patterns and effects are rendered by the RGB renderers, once for
// the C, M, Y plate and once for the K plate: while the calling thread's
// plate (plate_mode.h) is Cmy or K the colour code yields plate values
// instead of sRGB, so one run under Cmy gives the three CMY working planes in
// red, green and blue, and a run under K gives the K plane in all three.
//
// Per-thread state: the plate selector and the CMYK knockout stack. Both are
// only changed through scoped guards that put the previous state back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "color/blend_mode.h"
#include "compose/ink.h"
#include "compose/knockout.h"
#include "compose/rgba_buffer.h"
#include "doc/fill.h"
#include "doc/layer.h"
#include "geom/rect.h"
#include "raster/surface.h"

namespace lf::compose {

struct CompositeCtx;

// The working buffer is the chunk renderer's ink buffer (ink.h): a rectangle
// and its pixels vC, vM, vY, vK, alpha, row-major; a new one is all zero
// (fully transparent).
using CmykBuffer = InkBuffer;
// The four working values of one pixel.
using Inks = std::array<float, 4>;

// Lays `source` (same rectangle) over `acc` pixel by pixel: sources of alpha
// <= 0 skipped; Dissolve keeps a source pixel whole or drops it by the
// document position's noise (grain the same in every chunk); every other
// mode through composite_cmyk_pixel.
void blend_from(CmykBuffer& acc, const CmykBuffer& source, color::BlendMode mode, float opacity);

// The plate selector as the CMYK code names it; the value is the thread's
// plate_mode (plate_mode.h).
enum class CmykPlane : std::uint8_t { None = 0, Cmy = 1, K = 2 };

// ---- blending ------------------------------------------------------------------

// The blended working values before alpha. Hue, Saturation, Color and
// Luminosity blend the CMY triples as RGB triples and the K plates as grey
// triples (vK, vK, vK), keeping the first component; every other mode blends
// each plate on its own (psblend::blend_channel).
Inks blend_cmyk(color::BlendMode mode, const Inks& backdrop, const Inks& source) noexcept;

// `source` over `backdrop` at `opacity`: c = opacity x source alpha; c <= 0
// returns the backdrop; with d the backdrop alpha and e = (1 - c) d,
// c + e <= 0 gives all zero; otherwise each plate is
// (d c B + (1 - d) c source + e backdrop) / (c + e), B = blend_cmyk, and the
// alpha c + e. PassThrough and Dissolve blend like Normal here.
InkPixel composite_cmyk_pixel(color::BlendMode mode, const InkPixel& backdrop, const InkPixel& source,
                              float opacity) noexcept;

// ---- reading pixels ------------------------------------------------------------

// A surface's rectangle as working values: a CMYK surface's inks inverted
// (alpha 1 when it has none), any other surface through its sRGB reading
// and srgb_to_cmyk (the calling thread's CMYK transform).
CmykBuffer cmyk_pixels_from_surface(const raster::Surface& surface, const geom::Rect& rect);

// Working values to straight sRGB RGBA: alpha <= 0 gives (0, 0, 0, 0);
// otherwise cmyk_to_srgb of the inks 1 - v (the calling thread's CMYK
// transform), alpha kept.
RgbaF32Buffer cmyk_buffer_to_rgba(const CmykBuffer& buffer);

// ---- layer content ---------------------------------------------------------------

// The layer's own pixels over `rect` with its masks applied to alpha: a
// group composited in isolation from transparency, a fill (its cached raster
// while that was made from the current fill, else render_fill_cmyk), a
// raster's surface, the cached raster of a text, shape or smart-object layer
// (transparent without one). None for an adjustment layer.
std::optional<CmykBuffer> render_cmyk_content(const doc::Layer& layer, const geom::Rect& rect,
                                              const CompositeCtx& ctx);

// A fill over `rect`: a solid colour's working values everywhere; gradients
// and patterns rendered by the RGB fill renderer once per plate, framed by
// the layer's visible bounds within the composite's region.
CmykBuffer render_fill_cmyk(const doc::Layer& layer, const doc::Fill& fill, const geom::Rect& rect,
                            const CompositeCtx& ctx);

// ---- knockout backdrops -------------------------------------------------------------
// The CMYK stack of knockout.h: a stack of its own per thread with the same
// rules and limit.

using cmyk_knockout = KnockoutBackdrops<CmykBuffer>;

inline bool push_cmyk_backdrop(const CmykBuffer& buffer, bool isolated) { return cmyk_knockout::push(buffer, isolated); }
inline void pop_cmyk_backdrop() { cmyk_knockout::pop(); }

}  // namespace lf::compose
