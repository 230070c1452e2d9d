#pragma once
// The chain of passes that paints a layer's effects: exterior effects on a
// copy of the backdrop, the layer at its fill opacity, interior effects,
// strokes and bevels, then one merge at the layer's opacity; in the order and
// with the arithmetic of the CPU effects renderer. Coverage comes from effect
// maps the chain names by EffectMapRef for its FxLayerEntry.

#include <span>

#include "gpu/planner.h"

namespace lf::gpu {

// `clipped` are the visible layers clipped to this one (empty for a layer
// that is itself clipped); `atop` draws it atop a clipping base.
Planned<std::uint32_t> plan_layer_effects(PlanBuilder& b, const doc::Layer& layer,
                                          std::span<const doc::Layer* const> clipped, std::uint32_t backdrop,
                                          bool atop);

}  // namespace lf::gpu
