#include "engine/channel_view.h"

namespace lf::engine {

std::size_t color_channel_count(color::ColorMode mode) {
    using color::ColorMode;
    switch (mode) {
        case ColorMode::Bitmap:
        case ColorMode::Grayscale:
        case ColorMode::Duotone: return 1;
        case ColorMode::Cmyk: return 4;
        default: return 3;
    }
}

void ChannelView::set_color_visible(std::size_t index, bool visible) {
    if (color_hidden.size() < index + 1) color_hidden.resize(index + 1, false);
    color_hidden[index] = !visible;
}

void ChannelView::set_alpha_visible(std::size_t index, bool visible) {
    if (alpha_visible.size() < index + 1) alpha_visible.resize(index + 1, false);
    alpha_visible[index] = visible;
}

const doc::LayerMask* ChannelView::mask_layer_mask(const doc::Document& document) const {
    if (!layer_mask) return nullptr;
    const doc::Layer* layer = document.layer(layer_mask->layer);
    if (!layer || !layer->mask) return nullptr;
    return &*layer->mask;
}

bool ChannelView::shows_plain_composite(const doc::Document& document) const {
    const std::size_t n = color_channel_count(document.mode);
    std::size_t shown = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const bool hidden = i < color_hidden.size() && color_hidden[i];
        if (!hidden) ++shown;
    }
    if (shown != n) return false;
    const std::size_t extras = std::min(document.channels.size(), alpha_visible.size());
    for (std::size_t i = 0; i < extras; ++i) {
        if (alpha_visible[i]) return false;
    }
    if (document.quick_mask && !quick_mask_hidden) return false;
    if (!layer_mask) return true;
    return mask_layer_mask(document) == nullptr;
}

void ChannelView::clamp_to(const doc::Document& document, std::optional<doc::LayerId> active_layer) {
    const std::size_t n = color_channel_count(document.mode);
    const std::size_t m = document.channels.size();
    if (alpha_visible.size() > m) alpha_visible.resize(m);
    if (color_hidden.size() > n) color_hidden.resize(n);
    if (const auto* a = std::get_if<AlphaTarget>(&target); a && a->index >= m) target = CompositeTarget{};
    if (const auto* c = std::get_if<ColorTarget>(&target); c && (c->index >= n || n == 1)) target = CompositeTarget{};
    bool all_hidden = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (!(i < color_hidden.size() && color_hidden[i])) all_hidden = false;
    }
    bool any_extra = false;
    for (std::size_t i = 0; i < alpha_visible.size(); ++i) any_extra = any_extra || alpha_visible[i];
    if (all_hidden && !any_extra) color_hidden.clear();
    if (layer_mask) {
        const doc::Layer* layer = active_layer ? document.layer(*active_layer) : nullptr;
        if (!layer || layer->id != layer_mask->layer || !layer->mask) layer_mask.reset();
    }
}

Json ChannelView::to_json() const {
    Json t;
    if (const auto* c = std::get_if<ColorTarget>(&target)) t = Json{{"kind", "color"}, {"index", c->index}};
    else if (const auto* a = std::get_if<AlphaTarget>(&target)) t = Json{{"kind", "alpha"}, {"index", a->index}};
    else t = Json{{"kind", "composite"}};
    Json hidden = Json::array();
    for (bool b : color_hidden) hidden.push_back(b);
    Json visible = Json::array();
    for (bool b : alpha_visible) visible.push_back(b);
    Json mask = nullptr;
    if (layer_mask) {
        mask = Json{{"layer", layer_mask->layer}, {"mode", layer_mask->mode == MaskViewMode::Gray ? "gray" : "overlay"}};
    }
    return Json{{"target", t},
                {"colorHidden", hidden},
                {"alphaVisible", visible},
                {"quickMaskHidden", quick_mask_hidden},
                {"layerMask", mask}};
}

}  // namespace lf::engine
