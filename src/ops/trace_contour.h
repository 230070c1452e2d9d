#pragma once
// Trace Contour: thin dark outlines on white where a channel crosses a level.

#include <vector>

#include "geom/rect.h"
#include "ops/filter/float_image.h"

namespace lf::ops {

// level 0..255; `upper` traces the pixels above the level, else those at or below.
std::vector<float> trace_contour(const FloatImage& image, const geom::Rect& target, const FilterEnv& env, float level,
                                 bool upper);

}  // namespace lf::ops
