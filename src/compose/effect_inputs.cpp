#include "compose/effect_inputs.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "compose/context.h"
#include "compose/effects_cache.h"
#include "compose/extents.h"
#include "compose/layer_values.h"
#include "compose/limits.h"
#include "core/describe.h"
#include "raster/surface_fingerprint.h"
#include "vector/coverage.h"

namespace lf::compose {
namespace {

void write_f32(core::SipHasher13& h, float v) { h.write_u32(std::bit_cast<std::uint32_t>(v)); }

template <class T>
void write_text(core::SipHasher13& h, const T& value) {
    h.write_str(core::describe(value));
    h.write_u8(0xFF);
}

void write_cached(core::SipHasher13& h, const std::optional<raster::Surface>& s) {
    h.write_u64(s ? raster::surface_fingerprint(*s) : 0);
}

void hash_level(const doc::Layer& layer, core::SipHasher13& h, std::size_t depth) {
    h.write_u64(layer.id);
    h.write_u8(layer.visible ? 1 : 0);
    write_f32(h, layer.opacity);
    write_f32(h, layer.fill_opacity);
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, doc::GroupContent>) {
                if (depth < kMaxGroupDepth) {
                    for (const doc::Layer& child : c.children) hash_level(child, h, depth + 1);
                }
                write_text(h, c.artboard);
            } else if constexpr (std::is_same_v<T, doc::AdjustmentContent>) {
                write_text(h, c.adjustment);
            } else if constexpr (std::is_same_v<T, doc::FillContent>) {
                write_text(h, c.fill);
            } else if constexpr (std::is_same_v<T, doc::RasterContent>) {
                h.write_u64(raster::surface_fingerprint(c.surface));
            } else {
                write_cached(h, c.cache);
            }
        },
        layer.content);
    if (layer.mask) {
        h.write_u64(raster::surface_fingerprint(layer.mask->surface));
        h.write_u8(layer.mask->enabled ? 1 : 0);
        write_f32(h, layer.mask->density);
        write_f32(h, layer.mask->feather);
    }
    if (layer.vector_mask) write_text(h, *layer.vector_mask);
    write_text(h, layer.effects);
    h.write_u8(0xFE);
}

// A filled shape without a stroke reaching outside its path, with knots and
// not inverted: its effects follow the exact path edge.
bool analytic_edge(const doc::ShapeContent& s) {
    if (!s.fill) return false;
    if (s.stroke && s.stroke->width > 0.0f && s.stroke->align != doc::StrokeAlign::Inside) return false;
    return s.path.has_knots() && !s.path.inverted;
}

}  // namespace

void hash_appearance(const doc::Layer& layer, core::SipHasher13& hasher) { hash_level(layer, hasher, 0); }

std::vector<float> effect_source_alpha(const doc::Layer& layer, const geom::Rect& rect, const CompositeCtx& ctx) {
    const auto n = static_cast<std::size_t>(rect.area());
    std::vector<float> out(n, 0.0f);
    if (n == 0) return out;
    const auto* shape = layer.content_as<doc::ShapeContent>();
    if (shape && analytic_edge(*shape)) {
        std::vector<std::array<float, 4>> raster(n, {0, 0, 0, 0});
        if (shape->cache) shape->cache->read_rgba_f32(rect, raster, raster::pixel_to_srgb_unclamped);
        const auto C = vector::path_coverage(shape->path, rect);
        const auto M = layer_mask_values(layer, rect, ctx);
        const auto w = static_cast<std::int64_t>(rect.width()), h = static_cast<std::int64_t>(rect.height());
        for (std::int64_t y = 0; y < h; ++y) {
            for (std::int64_t x = 0; x < w; ++x) {
                const auto i = static_cast<std::size_t>(x + w * y);
                float v = 1.0f;
                if (C[i] < 0.999f) {
                    float g = 0.0f;
                    for (std::int64_t yy = std::max<std::int64_t>(y - 1, 0); yy <= std::min(y + 1, h - 1); ++yy) {
                        for (std::int64_t xx = std::max<std::int64_t>(x - 1, 0); xx <= std::min(x + 1, w - 1); ++xx) {
                            g = std::max(g, raster[static_cast<std::size_t>(xx + w * yy)][3]);
                        }
                    }
                    g = std::min(g, 1.0f);
                    v = std::clamp(C[i] * (1.0f - g) + raster[i][3], 0.0f, 1.0f);
                }
                out[i] = M ? v * (*M)[i] : v;
            }
        }
        return out;
    }
    if (const auto content = render_layer_content(layer, rect, ctx)) {
        for (std::size_t i = 0; i < n && i < content->pixels.size(); ++i) out[i] = content->pixels[i][3];
    }
    return out;
}

void collect_layers_with_effects(const doc::LayerList& layers, const geom::Rect& rect, std::size_t depth,
                                 std::vector<const doc::Layer*>& out) {
    bool shown = true;
    for (const doc::Layer& l : layers) {
        const bool v = l.visible;
        if (!l.clipped) shown = v;
        if (!(v && shown)) continue;
        if (has_enabled_effects(l) && !is_empty_in(l, rect)) out.push_back(&l);
        if (depth < kMaxGroupDepth && l.is_group()) collect_layers_with_effects(l.children(), rect, depth + 1, out);
        shown = true;
    }
}

std::optional<geom::Rect> stroke_gradient_bounds(const doc::Document& document, const doc::Layer& layer,
                                                 const doc::StrokeFx& stroke) {
    if (!std::holds_alternative<doc::Gradient>(stroke.paint) || !has_enabled_effects(layer)) return std::nullopt;
    PatternCache patterns(document.patterns);
    const CompositeCtx ctx = CompositeCtx::for_document(document, patterns);
    const EffectsEntryPtr entry = EffectsCache::render(layer, ctx);
    if (!entry) return std::nullopt;
    float key = 0.0f;
    if (stroke.position == doc::StrokePosition::Outside) key = stroke.size;
    if (stroke.position == doc::StrokePosition::Center) key = stroke.size / 2.0f;
    for (const auto& [w, frame] : entry->maps.stroke_frames) {
        if (std::bit_cast<std::uint32_t>(w) == std::bit_cast<std::uint32_t>(key)) return frame;
    }
    return std::nullopt;
}

}  // namespace lf::compose
