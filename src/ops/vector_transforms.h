#pragma once
// When a command changes the geometry of the whole canvas, everything the
// document keeps as coordinates follows the same affine map: the document's
// paths, notes, count marks, ruler, slices and guides, and inside the layers
// the vector masks, gradient angles and offsets, artboard rectangles, type
// placement, shape paths and smart-object placements.

#include "doc/document.h"
#include "geom/affine.h"

namespace lf::ops {

// The integer bounds of the rectangle's mapped corners, rounded half away
// from zero and clamped to -2^30 .. 2^30 - 1; an empty rectangle is returned as is.
geom::Rect transform_rect_bounds(const geom::Rect& rect, const geom::Affine& t);

// A gradient angle (degrees, counter-clockwise on a y-down canvas) mapped
// through the linear part, in (-180, 180], whole numbers snapped.
float transform_angle(float degrees, const geom::Affine& t);

// Saved paths and the work path, notes, count marks, the ruler, slices and
// guides (kept for maps without rotation, exchanged for quarter turns,
// removed otherwise).
void transform_all_paths(doc::Document& document, const geom::Affine& t);

// One layer and, through groups, its descendants. `full`: the caller moved
// only pixels, so vector masks, shape paths, type and smart-object placement
// follow too; otherwise only an unlinked vector mask follows and fill caches
// are dropped.
void transform_vector_content(doc::Layer& layer, const geom::Affine& t, bool full);

}  // namespace lf::ops
