#pragma once
// One chunk of a document composited according to its colour mode: CMYK in
// ink space and converted, Multichannel over its channels rendered as inks
// on white, every other mode over transparency, with the knockout backdrop
// stack started for the chunk when some top-level layer knocks out. The
// calling thread's Lab flag is set for the chunk and restored afterwards.

#include <vector>

#include "compose/context.h"
#include "compose/ink.h"
#include "compose/rgba_buffer.h"
#include "doc/document.h"
#include "geom/rect.h"

namespace lf::compose {

// The chunk `rect` of the document as straight RGBA.
RgbaF32Buffer composite_chunk(bool lab, const doc::Document& document, const geom::Rect& rect,
                              const CompositeCtx& ctx);

// The chunk as ink pixels (the CMYK export path), exactly w x h of them.
std::vector<InkPixel> composite_chunk_cmyk(const doc::Document& document, const geom::Rect& rect,
                                           const CompositeCtx& ctx);

// Opaque white with each channel laid on as an ink of its colour and
// solidity (its opacity), its samples as coverage.
RgbaF32Buffer composite_multichannel(const doc::Document& document, const geom::Rect& rect);

}  // namespace lf::compose
