#include "compose/mode_chunk.h"

#include <algorithm>

#include "compose/cmyk_document.h"
#include "compose/frame.h"
#include "compose/knockout.h"
#include "compose/layer_stack.h"
#include "compose/psblend.h"

namespace lf::compose {

RgbaF32Buffer composite_chunk(bool lab, const doc::Document& document, const geom::Rect& rect,
                              const CompositeCtx& ctx) {
    psblend::LabFlagScope lab_scope(lab);
    if (document.mode == color::ColorMode::Cmyk) {
        const InkBuffer inks = composite_layers_cmyk(document, rect, ctx);
        RgbaF32Buffer out = RgbaF32Buffer::transparent(rect);
        for (std::size_t i = 0; i < out.pixels.size() && i < inks.pixels.size(); ++i)
            out.pixels[i] = ink_to_srgb(inks.pixels[i]);
        return out;
    }
    RgbaF32Buffer base = document.mode == color::ColorMode::Multichannel ? composite_multichannel(document, rect)
                                                                          : RgbaF32Buffer::transparent(rect);
    const doc::LayerList& layers = document.layers;
    const bool knockout =
        std::any_of(layers.begin(), layers.end(), [](const doc::Layer& l) { return has_knockout(l); });
    if (!knockout) {
        composite_layers(layers, base, ctx);
        return base;
    }
    // The backdrop the knockout layers of the chunk reach: the document's
    // background layer, or transparency.
    RgbaF32Buffer backdrop = RgbaF32Buffer::transparent(rect);
    const doc::Layer* background = document.background_layer();
    if (background && background->visible && !layers.empty() && background == &layers[0])
        composite_layer(*background, {}, backdrop, ctx);
    KnockoutScope stack(backdrop);
    composite_layers(layers, base, ctx);
    return base;
}

std::vector<InkPixel> composite_chunk_cmyk(const doc::Document& document, const geom::Rect& rect,
                                           const CompositeCtx& ctx) {
    InkBuffer inks = composite_layers_cmyk(document, rect, ctx);
    inks.pixels.resize(static_cast<std::size_t>(rect.area()), InkPixel{0, 0, 0, 0, 0});
    return std::move(inks.pixels);
}

RgbaF32Buffer composite_multichannel(const doc::Document& document, const geom::Rect& rect) {
    RgbaF32Buffer out = RgbaF32Buffer::transparent(rect);
    for (Pixel& p : out.pixels) p = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<float> samples;
    for (const doc::Channel& ch : document.channels) {
        const float m = std::clamp(ch.opacity, 0.0f, 1.0f);
        // A channel without content here reads its default sample everywhere:
        // skipped only when that sample lays no ink.
        if (!ch.surface.revealed_bounds().intersects(rect)) {
            const auto d = ch.surface.default_pixel_f32();
            if (d.empty() || !(d[0] > 0.0f)) continue;
        }
        const auto ink = ch.color.to_srgb();
        ch.surface.read_f32_into(rect, samples);
        const std::size_t stride = ch.surface.channel_count();
        for (std::size_t i = 0; i < out.pixels.size(); ++i) {
            const float H = std::clamp(samples[i * stride], 0.0f, 1.0f);
            if (!(H > 0.0f)) continue;
            const float I = m * H;
            Pixel& X = out.pixels[i];
            for (int c = 0; c < 3; ++c) X[c] = I * ink[c] + (1.0f - H + H * ink[c]) * ((1.0f - I) * X[c]);
        }
    }
    return out;
}

}  // namespace lf::compose
