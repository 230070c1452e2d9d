#pragma once
// The layer stack: a list of sibling layers composited bottom to top onto an
// accumulator covering one rectangle, with clipping runs, groups, adjustment
// layers, masks, effects, knockout, Blend If and excluded channels. Called per
// tile for the document's top list, for the children of groups, for single
// layers and by the mode-specific chunk code. Everything here runs on the
// thread compositing the tile and reads the layers only.

#include <span>
#include <vector>

#include "color/blend_mode.h"
#include "compose/context.h"
#include "compose/rgba_buffer.h"
#include "doc/layer.h"

namespace lf::compose {

// The straight-alpha form of a premultiplied interpolation from p (t = 0) to
// q (t = 1): a = t q.a, b = (1 - t) p.a, colour (q a + p b) / (a + b), alpha
// a + b; transparent when a + b is not above 0.
Pixel mix(const Pixel& p, const Pixel& q, float t);

// Lays `src` (covering the buffer's rectangle, at least as many pixels) over
// the buffer: sources of alpha <= 0 skipped; Dissolve keeps a source pixel
// whole or drops it by a hash of its document position; every other mode
// through blend_pixel_gamma (PassThrough blends as Normal).
void blend_pixels(RgbaF32Buffer& buffer, std::span<const Pixel> src, color::BlendMode mode, float opacity,
                  float gamma);

// The sibling list bottom to top (index 0 at the bottom); after each visible
// adjustment layer the accumulator is rounded to the document's grid (8-bit:
// 1/255, 16-bit: 1/32768).
void composite_layers(const doc::LayerList& layers, RgbaF32Buffer& acc, const CompositeCtx& ctx);

// One base layer with the layers clipped to it (`run`, hidden ones included),
// then its excluded channels and Blend If.
void composite_layer(const doc::Layer& layer, std::span<const doc::Layer* const> run, RgbaF32Buffer& acc,
                     const CompositeCtx& ctx);

// The layer and its clipping run blended onto the accumulator (every path but
// the artboard frame).
void blend_layer(const doc::Layer& layer, std::span<const doc::Layer* const> run, RgbaF32Buffer& acc,
                 const CompositeCtx& ctx);

// A clipped layer blended into its base's pixels; the base keeps its alpha.
void blend_clipped_layer(const doc::Layer& layer, RgbaF32Buffer& base, const CompositeCtx& ctx);

// Each layer composited with its own mode against everything below, then
// mixed in through the base's coverage `base_alpha` times `factor`.
void blend_clipped_layers_separately(std::span<const doc::Layer* const> layers, RgbaF32Buffer& acc,
                                     std::span<const float> base_alpha, float factor, const CompositeCtx& ctx);

}  // namespace lf::compose
