#include "gpu/limits.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <utility>

#include "doc/effects.h"
#include "gpu/effect_maps.h"
#include "gpu/page_grid.h"

namespace lf::gpu {

namespace {

float effect_noise(const doc::Effect& e) {
    if (const auto* s = std::get_if<doc::DropShadow>(&e)) return s->shadow.noise;
    if (const auto* s = std::get_if<doc::InnerShadow>(&e)) return s->shadow.noise;
    if (const auto* g = std::get_if<doc::OuterGlow>(&e)) return g->glow.noise;
    if (const auto* g = std::get_if<doc::InnerGlow>(&e)) return g->glow.noise;
    return 0.0f;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

std::uint64_t texel_size(const raster::Surface& s, std::uint8_t page_kind) {
    if (page_kind == kPageMask)
        return s.format.mode == color::ColorMode::Grayscale && s.format.sample == color::SampleType::U8 &&
                       !s.format.alpha
                   ? 1
                   : 4;
    if (s.format.mode == color::ColorMode::Lab) return 16;
    return s.format.sample == color::SampleType::U8 ? 4 : 8;
}

}  // namespace

Planned<void> check_plan_limits(const CompositorLimits& limits, const doc::Document& document, const GpuPlan& plan) {
    if (!plan.fx_layers.empty() && !limits.float_map_targets)
        return std::unexpected(
            PlanNote{"layer effects need float effect-map render targets, which this GPU lacks"});
    for (const FxLayerEntry& fx : plan.fx_layers) {
        const doc::Layer& layer = *fx.layer;
        if (fx.effect_region.width() > limits.texture_limit || fx.effect_region.height() > limits.texture_limit) {
            const std::int64_t room = std::int64_t{limits.max_texture_size} - limits.page_size;
            if (room < 2 * std::int64_t{effect_reach(document, layer)})
                return std::unexpected(
                    PlanNote{fmt::format("effects of `{}` reach too far to build per page", layer.name)});
        }
        for (const doc::Effect& e : layer.effects.items) {
            if (!doc::effect_enabled(e)) continue;
            if (effect_noise(e) > 0)
                return std::unexpected(PlanNote{fmt::format("effect noise on `{}` uses the CPU path", layer.name)});
            const EffectMapPlan maps = plan_effect_maps(e, document.global_light.angle, document.global_light.altitude,
                                                        false, document.patterns, {0, 0});
            for (const MapPass& p : maps.passes)
                if (p.lut && p.lut->size() > 4096)
                    return std::unexpected(
                        PlanNote{fmt::format("effect blur on `{}` too wide for the GPU path", layer.name)});
        }
    }
    for (const PlanStep& s : plan.steps)
        if (s.pattern && (std::int64_t{s.pattern->width} > limits.max_texture_size ||
                          std::int64_t{s.pattern->height} > limits.max_texture_size))
            return std::unexpected(
                PlanNote{fmt::format("pattern `{}` larger than the GPU texture limit", s.pattern->name)});
    return {};
}

Planned<void> gpu_compose_check(const CompositorLimits& limits, const doc::Document& document) {
    auto plan = gpu_plan_notes(document);
    if (!plan) return std::unexpected(plan.error());
    return check_plan_limits(limits, document, *plan);
}

std::uint64_t estimate_gpu_memory(std::int32_t page_size, const doc::Document& document, const geom::Rect& rect) {
    const auto plan = gpu_plan_notes(document);
    if (!plan) return 0;
    const geom::Rect clamped = geom::Rect{std::max(rect.x0, 0), std::max(rect.y0, 0),
                                          std::min(rect.x1, document.size.width),
                                          std::min(rect.y1, document.size.height)}
                                   .intersect(document.canvas_rect());
    if (clamped.is_empty() || page_size <= 0) return 0;
    geom::Rect cover;
    for (const geom::Rect& cell : page_grid(clamped, page_size)) {
        const std::int64_t col = floor_div(cell.x0, page_size), row = floor_div(cell.y0, page_size);
        cover = cover.unite({clamp32(col * page_size), clamp32(row * page_size), clamp32((col + 1) * page_size),
                             clamp32((row + 1) * page_size)});
    }
    const auto round_up = [](std::int32_t v) { return clamp32((std::int64_t{v} + 255) / 256 * 256); };
    const geom::Rect bound{0, 0, round_up(document.size.width), round_up(document.size.height)};
    std::set<std::pair<doc::LayerId, std::uint8_t>> seen;
    std::uint64_t total = 0;
    const auto count = [&](const raster::Surface& s, doc::LayerId owner, std::uint8_t kind) {
        if (!seen.insert({owner, kind}).second) return;
        if (s.tiles.empty()) return;
        const geom::Rect extent = s.tile_bounds().intersect(bound).intersect(cover);
        total += static_cast<std::uint64_t>(extent.area()) * texel_size(s, kind);
    };
    for (const PlanStep& s : plan->steps) {
        if (s.texture) count(surface_of(s.texture->surface), s.texture->owner, s.texture->page_kind);
        if (s.mask) count(surface_of(s.mask->surface), s.mask->owner, kPageMask);
    }
    return total;
}

}  // namespace lf::gpu
