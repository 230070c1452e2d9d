#include "text/relayout.h"

#include <algorithm>
#include <cmath>

#include "text/layout.h"
#include "text/psd_text.h"

namespace lf::text {

std::optional<geom::WarpPatch> text_warp_patch(const doc::TextContent& text, const TextLayout& layout) {
    if (!text.warp || layout.lines.empty()) return std::nullopt;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const auto& l : layout.lines) {
        const double top = layout.vertical ? l.x0 : l.baseline - l.ascent;
        const double bottom = layout.vertical ? l.x1 : l.baseline + l.descent;
        const double left = layout.vertical ? -l.baseline - l.ascent : l.x0;
        const double right = layout.vertical ? -l.baseline + l.descent : l.x1;
        if (!any) {
            x0 = left, x1 = right, y0 = top, y1 = bottom;
            any = true;
        }
        x0 = std::min(x0, left);
        x1 = std::max(x1, right);
        y0 = std::min(y0, top);
        y1 = std::max(y1, bottom);
    }
    return text_warp_mesh(*text.warp, {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                                       static_cast<float>(y1)});
}

color::PixelFormat text_raster_format(color::ColorMode mode, color::SampleType depth) {
    using M = color::ColorMode;
    if (mode == M::Bitmap || mode == M::Duotone) mode = M::Grayscale;
    if (mode == M::Indexed || mode == M::Multichannel) mode = M::Rgb;
    return {mode, depth, true};
}

AntiAlias antialias_of(doc::TextAntialias aa) { return static_cast<AntiAlias>(static_cast<std::uint8_t>(aa)); }

void relayout_text_layers(doc::LayerList& layers, FontSystem& system, float resolution, color::PixelFormat format,
                          std::uint32_t depth) {
    if (depth > 100) return;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const auto& layer = layers[i];
        if (std::holds_alternative<doc::GroupContent>(layer.content)) {
            layers.edit(i, [&](doc::Layer& l) {
                relayout_text_layers(std::get<doc::GroupContent>(l.content).children, system, resolution, format, depth + 1);
            });
            continue;
        }
        const auto* text = std::get_if<doc::TextContent>(&layer.content);
        if (text == nullptr || text->cache) continue;
        const auto layout = layout_text(system, *text, resolution);
        const auto warp = text_warp_patch(*text, layout);
        HintedOutlineCache scratch;
        const auto bounds = text_raster_bounds(layout, text->transform, warp, 0, scratch);
        raster::Surface surface(format);
        if (!(bounds.width() > 0 && bounds.height() > 0 && bounds.area() > 67108864)) {
            surface = render_text(layout, text->transform, format, antialias_of(text->antialias), warp).surface;
        }
        layers.edit(i, [&](doc::Layer& l) { std::get<doc::TextContent>(l.content).cache = std::move(surface); });
    }
}

void relayout_imported_text_layers(doc::Document& document) {
    auto lock = font_system();
    relayout_text_layers(document.layers, *lock, document.resolution_dpi,
                         text_raster_format(document.mode, document.depth));
}

}  // namespace lf::text
