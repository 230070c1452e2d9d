#include "compose/cmyk_document.h"

#include "color/convert.h"
#include "compose/layer_stack.h"

namespace lf::compose {

// CMYK SEAM: interim body through the RGB layer stack.
InkBuffer composite_layers_cmyk(const doc::Document& document, const geom::Rect& rect, const CompositeCtx& ctx) {
    RgbaF32Buffer rgb = RgbaF32Buffer::transparent(rect);
    composite_layers(document.layers, rgb, ctx);
    InkBuffer out = InkBuffer::transparent(rect);
    for (std::size_t i = 0; i < rgb.pixels.size(); ++i) {
        const Pixel& p = rgb.pixels[i];
        if (!(p[3] > 0.0f)) continue;
        const auto ink = color::srgb_to_cmyk({p[0], p[1], p[2]});
        out.pixels[i] = {1.0f - ink[0], 1.0f - ink[1], 1.0f - ink[2], 1.0f - ink[3], p[3]};
    }
    return out;
}

// CMYK SEAM: the document profile's transforms are looked up by the CMYK
// engineer (cmyk_transforms_for_profile keys its cache on the profile
// buffer's identity, which the document's shared profile bytes must expose).
color::CmykTransformsPtr document_cmyk_transforms(const doc::Document&) { return nullptr; }

}  // namespace lf::compose
