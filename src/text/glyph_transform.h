#pragma once
// The matrix from a glyph's outline space (pixels at the font size, y up) to
// layout space (y down), with horizontal and vertical scale, synthetic and
// faux italic skew, baseline shift and the glyph's kind.

#include "geom/affine.h"
#include "text/text_layout.h"

namespace lf::text {

geom::Affine glyph_transform(const TextLayout& layout, const PlacedGlyph& glyph, float skew_degrees);

}  // namespace lf::text
