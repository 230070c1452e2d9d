#include "compose/frame.h"

#include <cmath>

#include "compose/adjust.h"
#include "compose/limits.h"
#include "core/saturate.h"

namespace lf::compose {

namespace {

std::int32_t to_i32(double v) { return std::isnan(v) ? 0 : saturating_cast<std::int32_t>(v); }

bool knockout_at(const doc::Layer& layer, std::size_t depth) {
    if (layer.knockout != doc::Knockout::None) return true;
    const auto* g = layer.content_as<doc::GroupContent>();
    if (!g || depth >= kMaxGroupDepth) return false;
    for (const doc::Layer& c : g->children)
        if (knockout_at(c, depth + 1)) return true;
    return false;
}

}  // namespace

geom::Rect layer_visible_bounds(const doc::Layer& layer, const geom::Rect& clip) {
    if (const auto* f = layer.content_as<doc::FillContent>())
        if (const auto* g = std::get_if<doc::GradientFill>(&f->fill); g && !g->align) return clip;
    geom::Rect frame = clip;
    if (layer.mask && layer.mask->enabled) {
        const auto d = layer.mask->surface.default_pixel_f32();
        if (!d.empty() && d[0] <= 0.0f) {
            const geom::Rect cut = frame.intersect(layer.mask->surface.revealed_bounds());
            if (!cut.is_empty()) frame = cut;
        }
    }
    if (layer.vector_mask && layer.vector_mask->enabled && !layer.vector_mask->path.inverted) {
        if (const auto b = layer.vector_mask->path.bounds()) {
            const geom::Rect pb{to_i32(std::floor(b->x0)), to_i32(std::floor(b->y0)), to_i32(std::ceil(b->x1)),
                                to_i32(std::ceil(b->y1))};
            const geom::Rect cut = frame.intersect(pb);
            if (!cut.is_empty()) frame = cut;
        }
    }
    return frame;
}

bool has_knockout(const doc::Layer& layer) { return knockout_at(layer, 0); }

std::vector<float> adjustment_grey_curve(const doc::Adjustment& adjustment, std::optional<float> gamma,
                                         std::optional<color::SampleType> depth) {
    RgbaF32Buffer ramp = RgbaF32Buffer::transparent({0, 0, 4096, 1});
    for (std::size_t k = 0; k < 4096; ++k) {
        const float v = static_cast<float>(k) / 4095.0f;
        ramp.pixels[k] = {v, v, v, 1.0f};
    }
    apply_adjustment(adjustment, ramp, gamma, depth);
    std::vector<float> out(4096);
    for (std::size_t k = 0; k < 4096; ++k) out[k] = ramp.pixels[k][0];
    return out;
}

}  // namespace lf::compose
