#include "compose/fill_layer.h"

#include "color/convert.h"
#include "compose/frame.h"
#include "compose/gradient_fill.h"

namespace lf::compose {

RgbaF32Buffer render_fill_content(const doc::Fill& fill, const geom::Rect& rect, const geom::Rect& frame,
                                  const PatternCache& patterns) {
    if (const auto* s = std::get_if<doc::SolidFill>(&fill)) {
        const color::Color& c = s->color;
        const std::array<float, 3> rgb =
            c.mode == color::ColorMode::Lab
                ? color::lab_to_srgb(c.c[0] * 100.0f, c.c[1] * 255.0f - 128.0f, c.c[2] * 255.0f - 128.0f)
                : c.to_srgb();
        RgbaF32Buffer out = RgbaF32Buffer::transparent(rect);
        const Pixel p{rgb[0], rgb[1], rgb[2], c.alpha};
        for (Pixel& q : out.pixels) q = p;
        return out;
    }
    if (std::holds_alternative<doc::GradientFill>(fill)) return render_gradient_fill(fill, rect, frame);
    const auto& pf = std::get<doc::PatternFill>(fill);
    RgbaF32Buffer out = RgbaF32Buffer::transparent(rect);
    const auto tile = patterns.get(pf.id, pf.name);
    if (!tile) return out;
    const auto placement = pattern::Placement::for_fill(frame, pf.link, pf.phase, pf.scale, pf.angle);
    pattern::render(*tile, placement, rect, out.pixels);
    return out;
}

RgbaF32Buffer render_fill_layer_rgba(const doc::Layer& layer, const doc::Fill& fill, const geom::Rect& rect,
                                     std::span<const doc::DocumentPattern> patterns) {
    const PatternCache cache(patterns, kPatternBudget);
    return render_fill_content(fill, rect, layer_visible_bounds(layer, rect), cache);
}

}  // namespace lf::compose
