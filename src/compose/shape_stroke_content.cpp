#include <algorithm>

#include "compose/context.h"
#include "compose/layer_values.h"
#include "compose/shape_raster.h"
#include "raster/surface.h"

namespace lf::compose {

std::optional<ShapeStrokeContent> shape_stroke_content(const doc::Layer& layer, const geom::Rect& rect,
                                                       const CompositeCtx& ctx) {
    const auto* shape = layer.content_as<doc::ShapeContent>();
    if (!shape || !shape->stroke) return std::nullopt;
    // The pair of the whole canvas serves every chunk.
    const auto pair = render_shape_fill_and_stroke(*shape, ctx.canvas);
    if (!pair) return std::nullopt;
    ShapeStrokeContent out{RgbaF32Buffer::transparent(rect), RgbaF32Buffer::transparent(rect), std::nullopt};
    if (!rect.is_empty()) {
        pair->fill.read_rgba_f32(rect, out.fill.pixels, raster::pixel_to_srgb_unclamped);
        pair->stroke.read_rgba_f32(rect, out.stroke.pixels, raster::pixel_to_srgb_unclamped);
    }
    out.mask = layer_mask_values(layer, rect, ctx);
    if (out.mask) {
        const std::size_t n = std::min(out.mask->size(), out.fill.pixels.size());
        for (std::size_t i = 0; i < n; ++i) out.fill.pixels[i][3] *= (*out.mask)[i];
    }
    return out;
}

}  // namespace lf::compose
