#pragma once
// Adjustment layers (they change the colours of everything composited below
// them, or of their base when clipped), and the two rules composite_layer
// applies around every layer: excluded channels and Blend If.

#include <array>
#include <optional>
#include <span>

#include "color/pixel_format.h"
#include "compose/context.h"
#include "compose/rgba_buffer.h"
#include "doc/adjustment.h"
#include "doc/layer.h"

namespace lf::compose {

// The adjustment applied to the buffer's colours (alpha never changes). Lab
// documents run Brightness/Contrast, Invert, Posterize, Threshold, Gradient
// Map and Lab-space Levels and Curves on L, a and b; every other kind on sRGB
// colours clamped to 0..1.
void apply_adjustment_layer(const doc::Adjustment& adjustment, RgbaF32Buffer& buffer, const CompositeCtx& ctx);

// The adjustment path of blend_layer: the adjusted copy (with the visible
// clipped layers blended into it) mixed into the accumulator by mask x
// opacity x fill opacity through the layer's blend mode.
void blend_adjustment_layer(const doc::Layer& layer, const doc::Adjustment& adjustment,
                            std::span<const doc::Layer* const> visible_run, RgbaF32Buffer& acc,
                            const CompositeCtx& ctx);

// An adjustment layer clipped to a base: the base's colours adjusted, alpha kept.
void adjust_clipped_base(const doc::Layer& layer, const doc::Adjustment& adjustment, RgbaF32Buffer& base,
                         const CompositeCtx& ctx);

// The weights (R, G, B) of the layer's excluded channels in a document of
// `mode`: 0 for an excluded channel, 1 otherwise; none when nothing is
// excluded or the mode has no such rule.
std::optional<std::array<float, 3>> channel_weights(const doc::Layer& layer, color::ColorMode mode);

// Blend If applies: a Grayscale, RGB or Duotone document and some range that
// is not the full range.
bool blend_if_active(const doc::Layer& layer, color::ColorMode mode);

// Fades the layer's result in `after` back towards `before` by its Blend If
// ranges, judged on this layer's pixels and on the pixels below.
void apply_blend_if(const doc::Layer& layer, const RgbaF32Buffer& before, RgbaF32Buffer& after,
                    const CompositeCtx& ctx);

}  // namespace lf::compose
