#include "compose/cmyk_document.h"

#include "compose/cmyk_stack.h"

namespace lf::compose {

InkBuffer composite_layers_cmyk(const doc::Document& document, const geom::Rect& rect, const CompositeCtx& ctx) {
    return composite_cmyk(document.layers, rect, ctx);
}

color::CmykTransformsPtr document_cmyk_transforms(const doc::Document& document) {
    return cmyk_document_transforms(document);
}

}  // namespace lf::compose
