#include "compose/proxy.h"

#include "raster/surface_fingerprint.h"

namespace lf::compose {

namespace {

std::int64_t ceil_div(std::int64_t a, std::int64_t f) { return a >= 0 ? (a + f - 1) / f : -((-a) / f); }

std::int32_t reduced(std::int32_t v, std::uint32_t f) { return static_cast<std::int32_t>(ceil_div(v, f)); }

void reduce(raster::Surface& s, std::uint32_t f) { s = raster::downsample(s, f); }

void downsample_at(doc::Layer& layer, std::uint32_t f, std::size_t level) {
    if (layer.mask) reduce(layer.mask->surface, f);
    if (layer.fill_cache) reduce(layer.fill_cache->surface, f);
    std::visit(
        [&](auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, doc::RasterContent>) {
                reduce(c.surface, f);
            } else if constexpr (std::is_same_v<T, doc::TextContent> || std::is_same_v<T, doc::ShapeContent> ||
                                 std::is_same_v<T, doc::SmartContent>) {
                if (c.cache) reduce(*c.cache, f);
            } else if constexpr (std::is_same_v<T, doc::GroupContent>) {
                if (c.artboard) {
                    geom::Rect& r = c.artboard->rect;
                    r = {reduced(r.x0, f), reduced(r.y0, f), reduced(r.x1, f), reduced(r.y1, f)};
                }
                // As every walk of the tree: at most one level past the group limit.
                if (level < doc::kMaxWalkLevel)
                    for (std::size_t i = 0; i < c.children.size(); ++i)
                        c.children.edit(i, [&](doc::Layer& child) { downsample_at(child, f, level + 1); });
            }
        },
        layer.content);
}

}  // namespace

void downsample_layer(doc::Layer& layer, std::uint32_t f) {
    if (f < 2) return;
    downsample_at(layer, f, 0);
}

doc::Document reduced_preview_copy(const doc::Document& document, std::uint32_t f) {
    doc::Document copy = document;
    if (f < 2) return copy;
    copy.size.width = reduced(copy.size.width, f);
    copy.size.height = reduced(copy.size.height, f);
    for (std::size_t i = 0; i < copy.layers.size(); ++i)
        copy.layers.edit(i, [&](doc::Layer& layer) { downsample_at(layer, f, 0); });
    for (doc::Channel& ch : copy.channels) reduce(ch.surface, f);
    if (copy.selection) reduce(*copy.selection, f);
    return copy;
}

bool proxy_eligible(const doc::Document& document) {
    bool eligible = true;
    document.walk([&](const doc::LayerEntry& e) {
        const doc::Layer& l = *e.layer;
        if (l.effects.any_enabled() || (l.vector_mask && l.vector_mask->enabled)) {
            eligible = false;
            return false;
        }
        return true;
    });
    return eligible;
}

doc::LayerList copies_without_adjustments(const doc::LayerList& layers) {
    doc::LayerList out;
    for (const doc::Layer& l : layers)
        if (!l.is_adjustment()) out.push_back(l);
    return out;
}

}  // namespace lf::compose
