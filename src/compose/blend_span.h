#pragma once
// Source-over blending of a run of pixels onto a run of accumulator pixels in
// one blend mode, outside Lab documents: the inner loops of the layer stack.
// Separable and non-separable modes have loops of their own that keep the
// arithmetic of psblend::composite in registers, four lanes at a time, or two
// pixels per register where the processor has AVX2; every loop gives bit for
// bit the results of psblend::composite.

#include <cstddef>
#include <cstdint>

#include "color/blend_mode.h"
#include "compose/rgba_buffer.h"

namespace lf::compose {

// psblend::composite of each source pixel over its destination pixel at
// `opacity`, sources of alpha <= 0 skipped.
void blend_span_any(color::BlendMode mode, Pixel* dst, const Pixel* src, std::size_t n, float opacity);
// The same with the source read from 8-bit RGBA bytes (4 per pixel), each
// sample v taken as v / 255.
void blend_span_rgba8(color::BlendMode mode, Pixel* dst, const std::uint8_t* src, std::size_t n, float opacity);
// The span kernels on their own, for the tests that hold them to
// psblend::composite: the widest the processor runs, or the 4-lane loops.
void blend_span_for_test(color::BlendMode mode, Pixel* dst, const Pixel* src, std::size_t n, float opacity, bool wide);

}  // namespace lf::compose
