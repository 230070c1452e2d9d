#pragma once
// A rectangle of a document rendered in square tiles on the shared pool.
// Before the tiles, the effects of every layer that has them are rendered
// once per layer (in parallel across layers) into the effects cache. With
// few bands the tiles are the parallel tasks; with many, whole bands are,
// each writing its own slice of the output. Every task
// sets the worker's colour state (the document's CMYK transform, the Lab
// flag) for its duration and restores what the thread had before.
//
// The pixels never depend on the chunk size, the strategy or the number of
// threads: every tile is composited from the document alone.

#include <cstdint>
#include <vector>

#include "compose/context.h"
#include "compose/ink.h"
#include "compose/rgba_buffer.h"
#include "doc/document.h"
#include "geom/rect.h"

namespace lf::compose {

// The rectangle composited in chunk x chunk tiles (chunks below 1 count as 1).
RgbaF32Buffer render_chunks_parallel(const doc::Document& document, const geom::Rect& rect, std::int32_t chunk,
                                     const CompositeCtx& ctx);

// The same machinery with ink pixels (CMYK documents exported to CMYK
// surfaces): chunk 256, no Lab flag.
std::vector<InkPixel> render_chunks_ink(const doc::Document& document, const geom::Rect& rect,
                                        const CompositeCtx& ctx);

}  // namespace lf::compose
