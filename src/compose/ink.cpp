#include "compose/ink.h"

#include "color/convert.h"
#include "compose/fill_layer.h"
#include "compose/frame.h"
#include "compose/plate_mode.h"
#include "compose/psblend.h"

namespace lf::compose {

InkBuffer InkBuffer::transparent(const geom::Rect& rect) {
    InkBuffer b;
    b.rect = rect;
    b.pixels.assign(static_cast<std::size_t>(rect.area()), InkPixel{0, 0, 0, 0, 0});
    return b;
}

void InkBuffer::blend_row(std::span<const InkPixel> sources, std::size_t count, color::BlendMode mode, float opacity) {
    const std::size_t n = std::min({count, pixels.size(), sources.size()});
    const std::int64_t w = rect.x1 > rect.x0 ? std::int64_t{rect.x1} - rect.x0 : 1;
    for (std::size_t j = 0; j < n; ++j) {
        InkPixel s = sources[j];
        if (!(s[4] > 0.0f)) continue;
        if (mode == color::BlendMode::Dissolve) {
            const auto x = static_cast<std::int32_t>(rect.x0 + static_cast<std::int64_t>(j) % w);
            const auto y = static_cast<std::int32_t>(rect.y0 + static_cast<std::int64_t>(j) / w);
            s[4] = psblend::dissolve_unit(x, y) < s[4] * opacity ? 1.0f : 0.0f;
            pixels[j] = blend_ink_pixel(color::BlendMode::Normal, pixels[j], s, 1.0f);
        } else {
            pixels[j] = blend_ink_pixel(mode, pixels[j], s, opacity);
        }
    }
}

std::array<float, 4> blend_inks(color::BlendMode mode, const std::array<float, 4>& b, const std::array<float, 4>& s) {
    return {psblend::blend_channel(mode, b[0], s[0]), psblend::blend_channel(mode, b[1], s[1]),
            psblend::blend_channel(mode, b[2], s[2]), psblend::blend_channel(mode, b[3], s[3])};
}

InkPixel blend_ink_pixel(color::BlendMode mode, const InkPixel& dst, const InkPixel& src, float opacity) {
    const float c = opacity * src[4];
    if (!(c > 0.0f)) return dst;
    const float d = dst[4];
    const float e = (1.0f - c) * d;
    if (!(c + e > 0.0f)) return {0, 0, 0, 0, 0};
    const auto B = blend_inks(mode, {dst[0], dst[1], dst[2], dst[3]}, {src[0], src[1], src[2], src[3]});
    InkPixel out;
    for (int k = 0; k < 4; ++k) out[k] = (d * c * B[k] + (1.0f - d) * c * src[k] + e * dst[k]) / (c + e);
    out[4] = c + e;
    return out;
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
