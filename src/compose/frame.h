#pragma once
// Small services the layer stack, the fill renderers and the adjustment code
// share: the frame in which a layer's fill is placed, the knockout test of a
// layer subtree, and the grey response curve of an adjustment.

#include <optional>
#include <vector>

#include "color/pixel_format.h"
#include "doc/adjustment.h"
#include "doc/layer.h"
#include "geom/rect.h"

namespace lf::compose {

// The frame of the layer's fill inside `clip` (the canvas in the
// compositor): `clip` itself for a gradient fill that is not aligned with the
// layer; otherwise `clip` cut to the revealed bounds of an enabled mask that
// hides by default and to the pixel-rounded bounds of an enabled, not
// inverted vector mask, each cut applied only when it leaves something.
geom::Rect layer_visible_bounds(const doc::Layer& layer, const geom::Rect& clip);

// True when the layer's knockout is set, or, for a group, when any layer
// inside it has it (children searched down to the group-depth limit).
bool has_knockout(const doc::Layer& layer);

// The adjustment's response to 4096 grey levels i / 4095 (the red result),
// with the compositing context's gamma and depth.
std::vector<float> adjustment_grey_curve(const doc::Adjustment& adjustment, std::optional<float> gamma,
                                         std::optional<color::SampleType> depth);

}  // namespace lf::compose
