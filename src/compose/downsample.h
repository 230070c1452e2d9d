#pragma once
// A document rendered at a reduced size (thumbnails, the canvas view): each
// output pixel is the alpha-weighted average of the block of canvas pixels
// that maps to it. The canvas is composited at full resolution one band of
// about 8 megapixels at a time and folded into the output at once, so the
// full-resolution composite never exists as a whole.

#include <cstdint>
#include <optional>

#include "compose/rgba_buffer.h"
#include "doc/document.h"
#include "geom/rect.h"

namespace lf::compose {

// The output grid is width x height pixels over the whole canvas (0 counts as
// 1; sizes are capped at the canvas size); `region` (canvas pixels) limits
// the work to the output pixels that cover it. The result's rectangle is in
// output pixels.
RgbaF32Buffer composite_downsampled(const doc::Document& document, std::uint32_t width, std::uint32_t height,
                                    std::optional<geom::Rect> region);

}  // namespace lf::compose
