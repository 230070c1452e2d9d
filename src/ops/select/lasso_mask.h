#pragma once
// A closed polygon rasterised to coverage by the even-odd rule: four
// sub-rows per pixel row with exact horizontal overlap when anti-aliased, the
// pixel centre test on one sub-row otherwise.

#include <span>
#include <vector>

#include "geom/rect.h"

namespace lf::ops::select {

struct LassoPoint {
    float x = 0;
    float y = 0;
};

// Coverage over `rect` (row-major, rect-relative); all zeros with fewer than
// three points; the last point joins the first.
std::vector<float> lasso_mask(std::span<const LassoPoint> points, const geom::Rect& rect, bool anti_alias);

// The pixel box the polygon can touch (floor of the minimum, ceiling of the
// maximum), clipped to `clip`; empty without points or when nothing is finite.
geom::Rect lasso_bounds(std::span<const LassoPoint> points, const geom::Rect& clip);

}  // namespace lf::ops::select
