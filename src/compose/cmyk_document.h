#pragma once
// CMYK documents: their layers are composited in ink space (inverted inks,
// per plate for gradients, patterns and effects) with the document's own CMYK
// profile installed on every worker.
//
// The ink-space layer stack itself is cmyk_stack.h; these are the names the
// chunk renderer and the document surface export call it by.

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
