#pragma once
// CMYK documents: their layers are composited in ink space (inverted inks,
// per plate for gradients, patterns and effects) with the document's own CMYK
// profile installed on every worker.
//
// CMYK SEAM. The ink-space layer compositor is not built yet. For now
// composite_layers_cmyk composites the layers through the RGB layer stack
// (their CMYK pixels converted to sRGB with the thread's transform) and turns
// the result into ink pixels, and document_cmyk_transforms gives no profile
// transforms, so the process-wide default CMYK transforms serve. The CMYK
// engineer replaces both bodies; callers (the chunk renderer, the document
// surface export) stay as they are.

#include "color/cmyk_transforms.h"
#include "compose/context.h"
#include "compose/ink.h"
#include "doc/document.h"
#include "geom/rect.h"

namespace lf::compose {

// The document's layers over `rect` as ink pixels.
InkBuffer composite_layers_cmyk(const doc::Document& document, const geom::Rect& rect, const CompositeCtx& ctx);

// The transforms of a CMYK document's own profile; null for other documents
// and when the profile cannot serve.
color::CmykTransformsPtr document_cmyk_transforms(const doc::Document& document);

}  // namespace lf::compose
