#include "engine/surfaces.h"

#include <vector>

namespace lf::engine {

const raster::Surface* layer_content_surface(const doc::Layer& layer) {
    if (const auto* r = layer.content_as<doc::RasterContent>()) return &r->surface;
    return layer.cached_raster();
}

void for_each_own_surface(const doc::Layer& layer, const std::function<void(const raster::Surface&)>& fn) {
    if (const auto* s = layer_content_surface(layer)) fn(*s);
    if (const auto* s = layer.content_as<doc::SmartContent>(); s && s->filter_mask) fn(s->filter_mask->surface);
    if (layer.mask) fn(layer.mask->surface);
    if (layer.fill_cache) fn(layer.fill_cache->surface);
    if (layer.video) {
        for (const auto& f : layer.video->frames) fn(f);
    }
}

void for_each_layer_surface(const doc::Layer& layer, const std::function<void(const raster::Surface&)>& fn) {
    // Iterative walk: trees may be deep.
    std::vector<const doc::Layer*> stack{&layer};
    while (!stack.empty()) {
        const doc::Layer* l = stack.back();
        stack.pop_back();
        for_each_own_surface(*l, fn);
        for (const auto& child : l->children()) stack.push_back(&child);
    }
}

void for_each_document_surface(const doc::Document& document, const std::function<void(const raster::Surface&)>& fn) {
    for (const auto& layer : document.layers) for_each_layer_surface(layer, fn);
    for (const auto& c : document.channels) fn(c.surface);
    if (document.selection) fn(*document.selection);
    if (document.quick_mask) fn(document.quick_mask->surface);
    for (const auto& p : document.patterns) fn(p.surface);
}

}  // namespace lf::engine
