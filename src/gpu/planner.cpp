#include "gpu/planner.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "color/convert.h"
#include "compose/extents.h"
#include "compose/feather_mask.h"
#include "compose/frame.h"
#include "compose/gradient_ramp.h"
#include "compose/psblend.h"
#include "compose/shape_raster.h"
#include "core/panic.h"
#include "doc/effects.h"
#include "doc/text.h"
#include "gpu/fx_chain.h"

namespace lf::gpu {

namespace {

using doc::Layer;
using LayerPtrs = std::vector<const Layer*>;

// Groups deeper than this are not walked by the effect checks; such a
// document goes to the CPU instead of being planned unchecked.
constexpr std::size_t kCheckedGroupDepth = 64;

PlanNote note(std::string text) { return PlanNote{std::move(text)}; }

bool colour_mode_tests_blend_if(color::ColorMode m) {
    return m == color::ColorMode::Grayscale || m == color::ColorMode::Rgb || m == color::ColorMode::Duotone;
}

Planned<void> check_blend_if(const PlanBuilder& b, const Layer& layer) {
    if (colour_mode_tests_blend_if(b.mode) && !layer.blend_if.is_default())
        return std::unexpected(note(fmt::format("Blend If on `{}` (composited on the CPU)", layer.name)));
    return {};
}

LayerPtrs pointers(const doc::LayerList& list) {
    LayerPtrs out;
    out.reserve(list.size());
    for (const Layer& l : list) out.push_back(&l);
    return out;
}

LayerPtrs visible_only(std::span<const Layer* const> layers) {
    LayerPtrs out;
    for (const Layer* l : layers)
        if (l->visible) out.push_back(l);
    return out;
}

bool is_type_layer(const Layer& l) { return l.content_as<doc::TextContent>() != nullptr; }

// The text-gamma fields of a Blend or Atop step drawing `layer`.
void apply_text_gamma(PlanStep& s, const Layer& layer) {
    s.p4[3] = 1.0f;
    if (!is_type_layer(layer)) return;
    const float g = compose::psblend::text_gamma();
    if (g != 1.0f) {
        s.flags |= F_TEXT_GAMMA;
        s.p4[3] = g;
    }
}

PlanStep step_of(PassKind kind) {
    PlanStep s;
    s.kind = kind;
    return s;
}

// Multiplies result slot `r` by the layer's mask; gives the masked slot.
std::uint32_t push_mask_step(PlanBuilder& b, const Layer& layer, std::uint32_t r) {
    PlanStep m = step_of(PassKind::Mask);
    m.a = r;
    m.mask = layer_mask_binding(b, layer);
    return b.push(std::move(m));
}

// Takes `result` only in the channels the layer blends (weights 1) and the
// backdrop in the excluded ones.
std::uint32_t push_channel_mix(PlanBuilder& b, std::uint32_t backdrop, std::uint32_t result, const Vec4& weights) {
    PlanStep lerp = step_of(PassKind::Lerp);
    lerp.a = backdrop;
    lerp.b = result;
    lerp.flags = F_CHANNELS;
    lerp.p0 = weights;
    return b.push(std::move(lerp));
}

Vec4 srgb_rgba(const raster::Surface& surface) {
    const std::vector<float> px = surface.default_pixel_f32();
    if (px.size() < surface.channel_count() || px.empty()) return {0, 0, 0, 0};
    return color::pixel_to_srgb(surface.format, px);
}

void bind_layer_surface(PlanStep& s, doc::LayerId owner, const raster::Surface& surface) {
    s.color = srgb_rgba(surface);
    if (!surface.tiles.empty()) s.texture = TextureSource{&surface, owner, kPageContent};
}

std::uint32_t push_surface_content(PlanBuilder& b, doc::LayerId owner, std::uint8_t page_kind,
                                   std::shared_ptr<const raster::Surface> surface) {
    PlanStep s = step_of(PassKind::Content);
    s.color = srgb_rgba(*surface);
    if (!surface->tiles.empty()) s.texture = TextureSource{surface, owner, page_kind};
    return b.push(std::move(s));
}

bool effects_on(const Layer& l) { return l.effects.any_enabled(); }

float layer_opacity(const Layer& l) { return l.opacity * l.fill_opacity; }

std::array<float, 3> colour_srgb(const color::Color& c) {
    if (c.mode == color::ColorMode::Lab)
        return color::lab_to_srgb(c.c[0] * 100.0f, c.c[1] * 255.0f - 128.0f, c.c[2] * 255.0f - 128.0f);
    return c.to_srgb();
}

Planned<std::uint32_t> plan_pattern_fill(PlanBuilder& b, const Layer& layer, const doc::PatternFill& fill) {
    const std::uint32_t k = b.push(step_of(PassKind::Clear));
    const doc::DocumentPattern* pattern = doc::find_pattern(b.document->patterns, fill.id, fill.name);
    if (!pattern || pattern->width == 0 || pattern->height == 0) return k;
    const geom::Rect bounds = compose::layer_visible_bounds(layer, b.region);
    float ox = fill.phase[0], oy = fill.phase[1];
    if (fill.link && !bounds.is_empty()) {
        ox += static_cast<float>(bounds.x0);
        oy += static_cast<float>(bounds.y0);
    }
    const float inv_scale = std::isfinite(fill.scale) && fill.scale > 0.001f ? 1.0f / fill.scale : 1.0f;
    const float rad = fill.angle * std::numbers::pi_v<float> / 180.0f;
    PlanStep s = step_of(PassKind::FxPaint);
    b.retain(k);
    s.a = k;
    s.b = k;
    s.op_kind = 1;
    s.p2 = {0, 0, 2, 0};
    s.p3 = {ox, oy, std::cos(rad), std::sin(rad)};
    s.p4 = {inv_scale, static_cast<float>(pattern->width), static_cast<float>(pattern->height), 1.0f};
    s.pattern = pattern;
    s.scissor = b.region;
    std::uint32_t r = b.push(std::move(s));
    if (layer.mask || layer.vector_mask) r = push_mask_step(b, layer, r);
    return r;
}

const doc::Fill* fill_of(const Layer& l) {
    if (const auto* f = l.content_as<doc::FillContent>()) return &f->fill;
    return nullptr;
}

bool fill_cache_valid(const Layer& l) {
    const doc::Fill* f = fill_of(l);
    return f && l.fill_cache && l.fill_cache->fill == *f;
}

}  // namespace

// ---- builder ----------------------------------------------------------------------

PlanBuilder::PlanBuilder(const doc::Document& doc)
    : document(&doc),
      gamma_flag(doc.mode == color::ColorMode::Bitmap || doc.mode == color::ColorMode::Grayscale ||
                 doc.mode == color::ColorMode::Duotone || doc.depth == color::SampleType::F32),
      transfer_gamma(doc.depth == color::SampleType::F32 ? 1.0f : 1.732f),
      region(doc.canvas_rect()),
      sample(doc.depth),
      mode(doc.mode) {}

void PlanBuilder::retain(std::uint32_t slot) {
    if (slot >= refs.size() || refs[slot] == 0) panic("plan retains a slot nobody holds");
    ++refs[slot];
}

void PlanBuilder::release(std::uint32_t slot) {
    if (slot >= refs.size() || refs[slot] == 0) panic("plan releases a slot nobody holds");
    if (--refs[slot] == 0 && reuse_slots) free_slots.push_back(slot);
}

void PlanBuilder::push_into(PlanStep step, std::uint32_t target) {
    step.target = target;
    if (mode == color::ColorMode::Lab) step.flags |= F_LAB;
    const std::array<std::optional<std::uint32_t>, 4> inputs{step.a, step.b, step.c, step.d};
    steps.push_back(std::move(step));
    for (const auto& in : inputs)
        if (in) release(*in);
}

std::uint32_t PlanBuilder::push(PlanStep step) {
    std::uint32_t target;
    if (!free_slots.empty()) {
        target = free_slots.back();
        free_slots.pop_back();
    } else {
        target = static_cast<std::uint32_t>(refs.size());
        refs.push_back(0);
    }
    refs[target] = 1;
    push_into(std::move(step), target);
    return target;
}

// ---- checks -----------------------------------------------------------------------

Planned<void> check_effect_blending(const doc::LayerList& layers, std::size_t depth) {
    if (depth > kCheckedGroupDepth) {
        for (const Layer& l : layers)
            if (l.visible) return std::unexpected(note("groups nested more than 64 deep (composited on the CPU)"));
        return {};
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        if (!layer.visible) continue;
        bool visible_clipped = false;
        for (std::size_t j = i + 1; j < layers.size() && layers[j].clipped; ++j) visible_clipped |= layers[j].visible;
        if (visible_clipped && !layer.clipped && !(layer.fill_opacity >= 1.0f && layer.blend_clipped))
            return std::unexpected(note(fmt::format(
                "layers clipped to `{}` (faded or ungrouped base, composited on the CPU)", layer.name)));
        const doc::StrokeFx* first_stroke = nullptr;
        bool stroke_emboss = false;
        for (const doc::Effect& e : layer.effects.items) {
            if (const auto* s = std::get_if<doc::Stroke>(&e); s && !first_stroke) first_stroke = &s->stroke;
            if (const auto* be = std::get_if<doc::BevelEmboss>(&e))
                stroke_emboss |= doc::effect_enabled(e) && be->bevel.style == doc::BevelStyle::StrokeEmboss;
        }
        if (stroke_emboss && !(first_stroke && first_stroke->position == doc::StrokePosition::Inside))
            return std::unexpected(note(fmt::format("Stroke Emboss on `{}` (composited on the CPU)", layer.name)));
        const bool fx = effects_on(layer);
        if (fx && ((layer.mask_hides_effects && layer.mask && layer.mask->enabled) ||
                   (layer.vector_mask_hides_effects && layer.vector_mask && layer.vector_mask->enabled)))
            return std::unexpected(
                note(fmt::format("masks of `{}` hide its effects (composited on the CPU)", layer.name)));
        if (layer.blend_interior && layer.fill_opacity < 1.0f && fx)
            return std::unexpected(note(fmt::format(
                "interior effects of `{}` blended as a group (composited on the CPU)", layer.name)));
        if (layer.is_group())
            if (auto r = check_effect_blending(layer.children(), depth + 1); !r) return r;
    }
    return {};
}

namespace {

bool find_knockout(const doc::LayerList& layers) {
    for (const Layer& l : layers) {
        if (l.visible && l.knockout != doc::Knockout::None) return true;
        if (find_knockout(l.children())) return true;
    }
    return false;
}

void count_visible(const doc::LayerList& layers, std::size_t& count, const Layer*& last) {
    for (const Layer& l : layers) {
        if (l.visible) {
            ++count;
            last = &l;
        }
        count_visible(l.children(), count, last);
    }
}

Planned<void> document_checks(const doc::Document& d) {
    if (d.mode == color::ColorMode::Multichannel) return std::unexpected(note("Multichannel inks (printed on the CPU)"));
    if (auto r = check_effect_blending(d.layers, 0); !r) return r;
    if (find_knockout(d.layers)) return std::unexpected(note("knockout (composited on the CPU)"));
    if (d.mode == color::ColorMode::Cmyk) {
        std::size_t count = 0;
        const Layer* one = nullptr;
        count_visible(d.layers, count, one);
        if (count > 1 || (one && effects_on(*one)))
            return std::unexpected(note("CMYK blending (composited in CMYK on the CPU)"));
        if (one) {
            const doc::Fill* f = fill_of(*one);
            if (f && std::holds_alternative<doc::GradientFill>(*f) && !fill_cache_valid(*one))
                return std::unexpected(note("native CMYK gradient fill (composited on the CPU)"));
        }
    }
    return {};
}

}  // namespace

// ---- masks and content -------------------------------------------------------------

std::optional<MaskSource> layer_mask_binding(const PlanBuilder& b, const Layer& layer) {
    if (auto prepared = compose::render_layer_pixels(layer, b.region)) {
        auto shared = std::make_shared<const raster::Surface>(std::move(*prepared));
        const std::vector<float> px = shared->default_pixel_f32();
        const float def = px.empty() ? 1.0f : px[0];
        return MaskSource{std::move(shared), true, layer.id, 1.0f, def};
    }
    if (layer.mask && layer.mask->enabled) {
        const std::vector<float> px = layer.mask->surface.default_pixel_f32();
        return MaskSource{&layer.mask->surface, false, layer.id, layer.mask->density, px.empty() ? 1.0f : px[0]};
    }
    return std::nullopt;
}

std::vector<std::vector<float>> gradient_lut_rows(const doc::GradientFill& gradient) {
    std::vector<std::vector<float>> rows(4, std::vector<float>(4096, 0.0f));
    if (gradient.stops.empty()) return rows;
    const compose::GradientRamp ramp = compose::GradientRamp::from_gradient(gradient);
    for (std::size_t i = 0; i < 4096; ++i) {
        const auto c = ramp.sample(static_cast<float>(i) / 4095.0f);
        for (std::size_t r = 0; r < 4; ++r) rows[r][i] = c[r];
    }
    return rows;
}

Planned<std::uint32_t> plan_layer_content(PlanBuilder& b, const Layer& layer) {
    if (const auto* g = layer.content_as<doc::GroupContent>()) {
        const std::uint32_t k = b.push(step_of(PassKind::Clear));
        const LayerPtrs children = pointers(g->children);
        auto s = plan_layer_stack(b, children, k);
        if (!s) return s;
        std::uint32_t r = *s;
        if (layer.mask || layer.vector_mask) r = push_mask_step(b, layer, r);
        return r;
    }
    if (layer.is_adjustment()) return std::unexpected(note("adjustment layer reached the content planner"));
    const doc::Fill* fill = fill_of(layer);
    const bool cached_fill = fill_cache_valid(layer);
    if (fill && !cached_fill)
        if (const auto* p = std::get_if<doc::PatternFill>(fill)) return plan_pattern_fill(b, layer, *p);

    PlanStep s = step_of(PassKind::Content);
    s.mask = layer_mask_binding(b, layer);
    if (const auto* r = layer.content_as<doc::RasterContent>()) {
        bind_layer_surface(s, layer.id, r->surface);
    } else if (layer.keeps_cached_raster()) {
        if (const raster::Surface* cache = layer.cached_raster()) bind_layer_surface(s, layer.id, *cache);
    } else if (cached_fill) {
        bind_layer_surface(s, layer.id, layer.fill_cache->surface);
    } else if (fill) {
        if (const auto* solid = std::get_if<doc::SolidFill>(fill)) {
            const auto rgb = colour_srgb(solid->color);
            s.color = {rgb[0], rgb[1], rgb[2], solid->color.alpha};
        } else if (const auto* grad = std::get_if<doc::GradientFill>(fill)) {
            const geom::Rect bounds = compose::layer_visible_bounds(layer, b.region);
            const auto place = compose::normalize_gradient_placement(grad->style, grad->angle, grad->scale,
                                                                     grad->offset, bounds);
            s.gradient = 1;
            s.p0 = {place.angle, place.scale, grad->reverse ? 1.0f : 0.0f, static_cast<float>(grad->style)};
            s.p1 = {static_cast<float>(bounds.x0), static_cast<float>(bounds.y0),
                    static_cast<float>(std::max<std::int64_t>(bounds.width(), 0)),
                    static_cast<float>(std::max<std::int64_t>(bounds.height(), 0))};
            s.p2 = {place.offset[0], place.offset[1], 0.0f, grad->dither ? 1.0f : 0.0f};
            s.lut = gradient_lut_rows(*grad);
        }
    }
    return b.push(std::move(s));
}

std::uint32_t clip_result_to_rect(PlanBuilder& b, std::uint32_t backdrop, std::uint32_t result,
                                  const geom::Rect& rect) {
    std::uint32_t slot = backdrop;
    if (b.refs[backdrop] != 1) {
        PlanStep copy = step_of(PassKind::CopyFull);
        copy.a = backdrop;
        slot = b.push(std::move(copy));
    }
    PlanStep cr = step_of(PassKind::CopyRect);
    cr.a = result;
    cr.scissor = rect;
    b.push_into(std::move(cr), slot);
    return slot;
}

std::optional<Vec4> channel_weights(std::uint32_t excluded, color::ColorMode mode) {
    if (excluded == 0) return std::nullopt;
    Vec4 w{1, 1, 1, 1};
    switch (mode) {
        case color::ColorMode::Grayscale:
        case color::ColorMode::Duotone:
            if (excluded & 1u) w = {0, 0, 0, 1};
            break;
        case color::ColorMode::Rgb:
            for (int i = 0; i < 3; ++i)
                if (excluded & (1u << i)) w[i] = 0;
            break;
        default: return std::nullopt;
    }
    if (w[0] == 1 && w[1] == 1 && w[2] == 1) return std::nullopt;
    return w;
}

// ---- the walk -----------------------------------------------------------------------

Planned<std::uint32_t> plan_layer_stack(PlanBuilder& b, std::span<const Layer* const> layers, std::uint32_t backdrop) {
    std::size_t i = 0;
    while (i < layers.size()) {
        const Layer& base = *layers[i];
        std::size_t j = i + 1;
        if (!base.clipped)
            while (j < layers.size() && layers[j]->clipped) ++j;
        const std::span<const Layer* const> clipped = layers.subspan(i + 1, j - i - 1);
        i = j;
        if (!base.visible) continue;
        if (auto r = check_blend_if(b, base); !r) return std::unexpected(r.error());
        Planned<std::uint32_t> r;
        if (auto w = channel_weights(base.excluded_channels, b.mode)) {
            b.retain(backdrop);
            r = plan_layer_run(b, base, clipped, backdrop);
            if (!r) return r;
            r = push_channel_mix(b, backdrop, *r, *w);
        } else {
            r = plan_layer_run(b, base, clipped, backdrop);
            if (!r) return r;
        }
        if (base.is_adjustment() && b.sample != color::SampleType::F32) {
            PlanStep q = step_of(PassKind::Lerp);
            q.a = *r;
            q.flags = F_QUANT;
            q.p0[0] = b.sample == color::SampleType::U8 ? 255.0f : 32768.0f;
            r = b.push(std::move(q));
        }
        backdrop = *r;
    }
    return backdrop;
}

Planned<std::uint32_t> plan_layer_run(PlanBuilder& b, const Layer& base, std::span<const Layer* const> clipped,
                                      std::uint32_t backdrop) {
    const auto* group = base.content_as<doc::GroupContent>();
    if (!group || !group->artboard) return gpu_layer_plan(b, base, clipped, backdrop);
    const geom::Rect inter = group->artboard->rect.intersect(b.region);
    if (inter.is_empty()) return backdrop;
    b.retain(backdrop);
    std::optional<Vec4> bg;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, doc::BackgroundWhite>) bg = Vec4{1, 1, 1, 1};
            else if constexpr (std::is_same_v<T, doc::BackgroundBlack>) bg = Vec4{0, 0, 0, 1};
            else if constexpr (std::is_same_v<T, doc::BackgroundCustom>) {
                if (v.color.alpha > 0) {
                    const auto rgb = v.color.to_srgb();
                    bg = Vec4{rgb[0], rgb[1], rgb[2], v.color.alpha};
                }
            }
        },
        group->artboard->background);
    std::uint32_t under = backdrop;
    if (bg) {
        PlanStep c = step_of(PassKind::Content);
        c.color = *bg;
        const std::uint32_t cs = b.push(std::move(c));
        b.retain(backdrop);
        PlanStep blend = step_of(PassKind::Blend);
        blend.a = backdrop;
        blend.b = cs;
        under = b.push(std::move(blend));
    }
    auto r = gpu_layer_plan(b, base, clipped, under);
    if (!r) return r;
    return clip_result_to_rect(b, backdrop, *r, inter);
}

Planned<std::uint32_t> gpu_layer_plan(PlanBuilder& b, const Layer& layer, std::span<const Layer* const> clipped_all,
                                      std::uint32_t backdrop) {
    const LayerPtrs clipped = visible_only(clipped_all);
    const float o = layer_opacity(layer);
    const auto* group = layer.content_as<doc::GroupContent>();

    if (group && layer.fill_opacity >= 1.0f && layer.blend == color::BlendMode::PassThrough) {
        if (effects_on(layer)) return plan_layer_effects(b, layer, clipped, backdrop, false);
        if (!clipped.empty())
            for (const Layer& child : group->children)
                if (child.visible && child.is_adjustment())
                    return std::unexpected(note(
                        "adjustment in a pass-through group that layers are clipped to (composited on the CPU)"));
        b.retain(backdrop);
        const LayerPtrs children = pointers(group->children);
        auto s = plan_layer_stack(b, children, backdrop);
        if (!s) return s;
        std::uint32_t sr = *s;
        if (o < 1.0f || layer.mask || layer.vector_mask) {
            b.retain(backdrop);
            PlanStep lerp = step_of(PassKind::Lerp);
            lerp.a = backdrop;
            lerp.b = sr;
            lerp.opacity = o;
            lerp.mask = layer_mask_binding(b, layer);
            sr = b.push(std::move(lerp));
        }
        if (clipped.empty()) {
            b.release(backdrop);
            return sr;
        }
        auto c = plan_layer_content(b, layer);
        if (!c) return c;
        b.retain(*c);
        std::uint32_t k = *c;
        for (const Layer* cl : clipped) {
            auto r = plan_clipped_layer(b, *cl, k);
            if (!r) return r;
            k = *r;
        }
        // The backdrop is read by both blends below.
        b.retain(backdrop);
        PlanStep v = step_of(PassKind::Blend);
        v.a = backdrop;
        v.b = *c;
        v.opacity = o;
        const std::uint32_t vs = b.push(std::move(v));
        PlanStep x = step_of(PassKind::Blend);
        x.a = backdrop;
        x.b = k;
        x.opacity = o;
        const std::uint32_t xs = b.push(std::move(x));
        PlanStep diff = step_of(PassKind::Lerp);
        diff.a = sr;
        diff.b = xs;
        diff.c = vs;
        diff.flags = F_ADD_DIFF;
        return b.push(std::move(diff));
    }

    if (const auto* adj = layer.content_as<doc::AdjustmentContent>()) {
        b.retain(backdrop);
        auto r = plan_adjustment_step(b, adj->adjustment, backdrop);
        if (!r) return r;
        std::uint32_t k = *r;
        for (const Layer* cl : clipped) {
            auto c = plan_clipped_layer(b, *cl, k);
            if (!c) return c;
            k = *c;
        }
        PlanStep mix = step_of(PassKind::AdjMix);
        mix.a = backdrop;
        mix.b = k;
        mix.mode = static_cast<std::uint8_t>(layer.blend);
        mix.opacity = o;
        mix.mask = layer_mask_binding(b, layer);
        return b.push(std::move(mix));
    }

    if (effects_on(layer)) return plan_layer_effects(b, layer, clipped, backdrop, false);

    if (const auto* shape = layer.content_as<doc::ShapeContent>(); shape && !clipped.empty()) {
        if (auto pair = compose::render_shape_fill_and_stroke(*shape, b.region)) {
            std::uint32_t f = push_surface_content(
                b, layer.id, kPageContent, std::make_shared<const raster::Surface>(std::move(pair->fill)));
            for (const Layer* cl : clipped) {
                auto r = plan_clipped_layer(b, *cl, f);
                if (!r) return r;
                f = *r;
            }
            const std::uint32_t t = push_surface_content(
                b, layer.id, kPageStroke, std::make_shared<const raster::Surface>(std::move(pair->stroke)));
            PlanStep fs = step_of(PassKind::Blend);
            fs.a = f;
            fs.b = t;
            std::uint32_t u = b.push(std::move(fs));
            if (layer.mask) u = push_mask_step(b, layer, u);
            PlanStep blend = step_of(PassKind::Blend);
            blend.a = backdrop;
            blend.b = u;
            blend.mode = static_cast<std::uint8_t>(layer.blend);
            blend.opacity = o;
            return b.push(std::move(blend));
        }
    }

    std::optional<geom::Rect> restrict_to;
    if (auto bounds = compose::bounds_with_children(layer, b.region)) {
        if (!(2 * bounds->area() > b.region.area())) {
            if (bounds->is_empty()) {
                for (const Layer* cl : clipped)
                    if (auto r = check_blend_if(b, *cl); !r) return std::unexpected(r.error());
                return backdrop;
            }
            restrict_to = *bounds;
        }
    }
    const std::size_t first = b.steps.size();
    auto c = plan_layer_content(b, layer);
    if (!c) return c;
    std::uint32_t k = *c;
    for (const Layer* cl : clipped) {
        auto r = plan_clipped_layer(b, *cl, k);
        if (!r) return r;
        k = *r;
    }
    if (restrict_to) {
        for (std::size_t i = first; i < b.steps.size(); ++i) {
            PlanStep& s = b.steps[i];
            if (!s.scissor && s.kind != PassKind::Clear && s.kind != PassKind::CopyFull) s.scissor = *restrict_to;
        }
        b.retain(backdrop);
    }
    PlanStep blend = step_of(PassKind::Blend);
    blend.a = backdrop;
    blend.b = k;
    blend.mode = static_cast<std::uint8_t>(layer.blend);
    blend.opacity = o;
    apply_text_gamma(blend, layer);
    blend.scissor = restrict_to;
    const std::uint32_t r = b.push(std::move(blend));
    if (!restrict_to) return r;
    return clip_result_to_rect(b, backdrop, r, *restrict_to);
}

Planned<std::uint32_t> plan_clipped_layer(PlanBuilder& b, const Layer& layer, std::uint32_t base) {
    if (auto r = check_blend_if(b, layer); !r) return std::unexpected(r.error());
    const auto body = [&](std::uint32_t under) -> Planned<std::uint32_t> {
        const float o = layer_opacity(layer);
        if (const auto* adj = layer.content_as<doc::AdjustmentContent>()) {
            b.retain(under);
            auto r = plan_adjustment_step(b, adj->adjustment, under);
            if (!r) return r;
            PlanStep mix = step_of(PassKind::AdjMix);
            mix.a = under;
            mix.b = *r;
            mix.mode = static_cast<std::uint8_t>(layer.blend);
            mix.opacity = o;
            mix.mask = layer_mask_binding(b, layer);
            return b.push(std::move(mix));
        }
        if (effects_on(layer)) return plan_layer_effects(b, layer, {}, under, true);
        auto c = plan_layer_content(b, layer);
        if (!c) return c;
        PlanStep atop = step_of(PassKind::Atop);
        atop.a = under;
        atop.b = *c;
        atop.mode = static_cast<std::uint8_t>(layer.blend);
        atop.opacity = o;
        apply_text_gamma(atop, layer);
        return b.push(std::move(atop));
    };
    if (auto w = channel_weights(layer.excluded_channels, b.mode)) {
        b.retain(base);
        auto r = body(base);
        if (!r) return r;
        return push_channel_mix(b, base, *r, *w);
    }
    return body(base);
}

// ---- the entry ----------------------------------------------------------------------

Planned<GpuPlan> gpu_plan_notes(const doc::Document& document) { return gpu_plan_notes(document, true); }

Planned<GpuPlan> gpu_plan_notes(const doc::Document& document, bool reuse_slots) {
    if (auto r = document_checks(document); !r) return std::unexpected(r.error());
    PlanBuilder b(document);
    b.reuse_slots = reuse_slots;
    const std::uint32_t clear = b.push(step_of(PassKind::Clear));
    const LayerPtrs top = pointers(document.layers);
    std::size_t start = 0;
    for (std::size_t i = top.size(); i-- > 0;)
        if (compose::fill_is_opaque(*top[i], document.mode)) {
            start = i;
            break;
        }
    auto r = plan_layer_stack(b, std::span<const Layer* const>(top).subspan(start), clear);
    if (!r) return std::unexpected(r.error());
    GpuPlan plan;
    plan.steps = std::move(b.steps);
    plan.fx_layers = std::move(b.fx_layers);
    plan.slot_count = b.slot_count();
    plan.result = *r;
    return plan;
}

}  // namespace lf::gpu
