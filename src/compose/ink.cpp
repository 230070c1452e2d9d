#include "compose/ink.h"

#include "color/convert.h"
#include "compose/fill_layer.h"
#include "compose/frame.h"
#include "compose/plate_mode.h"

namespace lf::compose {

InkBuffer InkBuffer::transparent(const geom::Rect& rect) {
    InkBuffer b;
    b.rect = rect;
    b.pixels.assign(static_cast<std::size_t>(rect.area()), InkPixel{0, 0, 0, 0, 0});
    return b;
}

Pixel ink_to_srgb(const InkPixel& ink) {
    if (!(ink[4] > 0.0f)) return {0, 0, 0, 0};
    const auto rgb = color::cmyk_to_srgb({1.0f - ink[0], 1.0f - ink[1], 1.0f - ink[2], 1.0f - ink[3]});
    return {rgb[0], rgb[1], rgb[2], ink[4]};
}

RgbaF32Buffer render_fill_for_plate(const doc::Fill& fill, const geom::Rect& rect, const geom::Rect& frame,
                                    const PatternCache& patterns, std::uint8_t plate) {
    PlateModeScope scope(plate);
    return render_fill_content(fill, rect, frame, patterns);
}

std::vector<InkPixel> render_fill_cmyk(const doc::Fill& fill, const geom::Rect& rect, const geom::Rect& frame,
                                       const PatternCache& patterns) {
    const auto n = static_cast<std::size_t>(rect.area());
    std::vector<InkPixel> out(n);
    if (const auto* s = std::get_if<doc::SolidFill>(&fill)) {
        const color::Color& c = s->color;
        const std::array<float, 4> ink = c.mode == color::ColorMode::Cmyk
                                             ? std::array<float, 4>{c.c[0], c.c[1], c.c[2], c.c[3]}
                                             : color::srgb_to_cmyk(c.to_srgb());
        const InkPixel p{1.0f - ink[0], 1.0f - ink[1], 1.0f - ink[2], 1.0f - ink[3], c.alpha};
        std::fill(out.begin(), out.end(), p);
        return out;
    }
    const RgbaF32Buffer cmy = render_fill_for_plate(fill, rect, frame, patterns, 1);
    const RgbaF32Buffer k = render_fill_for_plate(fill, rect, frame, patterns, 2);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = {cmy.pixels[i][0], cmy.pixels[i][1], cmy.pixels[i][2], k.pixels[i][0], cmy.pixels[i][3]};
    return out;
}

std::vector<InkPixel> render_fill_layer_cmyk(const doc::Layer& layer, const doc::Fill& fill, const geom::Rect& rect,
                                             std::span<const doc::DocumentPattern> patterns) {
    const PatternCache cache(patterns, kPatternBudget);
    return render_fill_cmyk(fill, rect, layer_visible_bounds(layer, rect), cache);
}

}  // namespace lf::compose
