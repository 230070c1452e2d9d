#include "gpu/fx_chain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "color/convert.h"
#include "compose/effect_inputs.h"
#include "compose/effects_cache.h"
#include "compose/effects_pass.h"
#include "compose/extents.h"
#include "compose/gradient_ramp.h"
#include "compose/psblend.h"
#include "compose/shape_raster.h"
#include "doc/effects.h"
#include "doc/text.h"

namespace lf::gpu {

namespace {

using doc::Layer;

// The paint of one effect step.
struct Paint {
    enum Type : std::uint8_t { None = 0, Solid = 1, Gradient = 2, GlowGradient = 3, Pattern = 4 };
    Type type = None;
    Vec4 color{0, 0, 0, 1};
    const doc::Gradient* gradient = nullptr;
    float gain = 1;
    const doc::DocumentPattern* pattern = nullptr;
    float ox = 0, oy = 0, cos = 1, sin = 0, inv_scale = 1;
};

Vec4 srgb_of(const color::Color& c) {
    const auto rgb = c.mode == color::ColorMode::Lab
                         ? color::lab_to_srgb(c.c[0] * 100.0f, c.c[1] * 255.0f - 128.0f, c.c[2] * 255.0f - 128.0f)
                         : c.to_srgb();
    return {rgb[0], rgb[1], rgb[2], 1.0f};
}

Paint solid(const color::Color& c) {
    Paint p;
    p.type = Paint::Solid;
    p.color = srgb_of(c);
    return p;
}

float inverse_scale(float scale) { return std::isfinite(scale) && scale > 0.001f ? 1.0f / scale : 1.0f; }

Paint resolve_effect_paint(std::span<const doc::DocumentPattern> patterns, const doc::FxPaint& fill,
                           std::array<float, 2> origin) {
    Paint p;
    if (const auto* c = std::get_if<color::Color>(&fill)) return solid(*c);
    if (const auto* g = std::get_if<doc::Gradient>(&fill)) {
        p.type = Paint::Gradient;
        p.gradient = g;
        return p;
    }
    const auto& pat = std::get<doc::PatternPaint>(fill);
    const doc::DocumentPattern* found = doc::find_pattern(patterns, pat.id, pat.name);
    if (!found || found->width == 0 || found->height == 0) return p;
    p.type = Paint::Pattern;
    p.pattern = found;
    p.ox = origin[0];
    p.oy = origin[1];
    p.inv_scale = inverse_scale(pat.scale);
    return p;
}

Paint glow_paint(std::span<const doc::DocumentPattern> patterns, const doc::Glow& glow) {
    if (const auto* g = std::get_if<doc::Gradient>(&glow.paint)) {
        Paint p;
        p.type = Paint::GlowGradient;
        p.gradient = g;
        const float r = std::clamp(glow.range, 0.01f, 1.0f);
        p.gain = std::isfinite(glow.range) ? 1.0f / (r * r) : 1.0f;
        return p;
    }
    return resolve_effect_paint(patterns, glow.paint, {0, 0});
}

std::vector<std::vector<float>> effect_gradient_rows(const doc::Gradient& g) {
    std::vector<std::vector<float>> rows(4, std::vector<float>(4096, 0.0f));
    if (g.stops.empty()) return rows;
    const auto stops = compose::GradientStops::from_gradient(g);
    for (std::size_t i = 0; i < 4096; ++i) {
        const auto c = stops.sample(static_cast<float>(i) / 4095.0f);
        for (std::size_t r = 0; r < 4; ++r) rows[r][i] = c[r];
    }
    return rows;
}

struct Chain {
    PlanBuilder& b;
    const Layer& layer;
    std::uint64_t entry = 0;
    geom::Rect scissor;
    geom::Rect paint_bounds;

    // The common and paint fields of a paint or stroke step.
    void paint_fields(PlanStep& s, const Paint& paint, const geom::Rect& frame) {
        switch (paint.type) {
            case Paint::None: break;
            case Paint::Solid: s.color = paint.color; break;
            case Paint::Gradient:
            case Paint::GlowGradient: {
                const doc::Gradient& g = *paint.gradient;
                s.lut = effect_gradient_rows(g);
                if (paint.type == Paint::GlowGradient) {
                    s.p0[0] = paint.gain;
                    s.p2[2] = 4;
                    break;
                }
                const geom::Rect f = g.align ? frame : b.region;
                const auto place = compose::normalize_gradient_placement(g.style, g.angle, g.scale, g.offset, f);
                s.p0 = {place.angle, place.scale, g.reverse ? 1.0f : 0.0f, static_cast<float>(g.style)};
                s.p1 = {static_cast<float>(f.x0), static_cast<float>(f.y0), static_cast<float>(f.width()),
                        static_cast<float>(f.height())};
                s.p2 = {place.offset[0], place.offset[1], 1, 0};
                break;
            }
            case Paint::Pattern:
                s.p2[2] = 2;
                s.p3 = {paint.ox, paint.oy, paint.cos, paint.sin};
                s.p4 = {paint.inv_scale, static_cast<float>(paint.pattern->width),
                        static_cast<float>(paint.pattern->height), 0};
                s.pattern = paint.pattern;
                break;
        }
    }

    PlanStep step(PassKind kind) {
        PlanStep s;
        s.kind = kind;
        s.scissor = scissor;
        return s;
    }

    std::uint32_t init(std::int32_t op, std::uint32_t a, std::optional<std::uint32_t> bb, float opacity,
                       std::optional<std::uint32_t> c = std::nullopt) {
        PlanStep s = step(PassKind::FxInit);
        s.op_kind = op;
        s.a = a;
        s.b = bb;
        s.c = c;
        s.opacity = opacity;
        return b.push(std::move(s));
    }

    // Paints over `a` (consumed) with the layer slot `l` (kept by the caller).
    std::uint32_t paint(std::uint32_t a, std::uint32_t l, std::optional<EffectMapRef> map, float outside,
                        const Paint& paint, color::BlendMode mode, float opacity, std::uint32_t flags, float k,
                        const geom::Rect& frame) {
        PlanStep s = step(PassKind::FxPaint);
        b.retain(l);
        s.a = a;
        s.b = l;
        paint_fields(s, paint, frame);
        s.effect_map = map;
        s.op_kind = map ? 0 : 1;
        s.p2[3] = outside;
        s.p4[3] = k;
        s.mode = static_cast<std::uint8_t>(mode);
        s.opacity = opacity;
        s.flags |= flags;
        return b.push(std::move(s));
    }

    EffectMapRef map(std::int64_t effect, std::uint64_t variant) const { return {entry, effect, variant}; }
};

bool outline_mode(const Layer& layer) {
    const auto* shape = layer.content_as<doc::ShapeContent>();
    if (!shape || !shape->fill) return false;
    const bool thin = !shape->stroke || shape->stroke->width <= 0 || shape->stroke->align == doc::StrokeAlign::Inside;
    return thin && shape->path.has_knots() && !shape->path.inverted;
}

}  // namespace

Planned<std::uint32_t> plan_layer_effects(PlanBuilder& b, const Layer& layer,
                                          std::span<const Layer* const> clipped, std::uint32_t backdrop, bool atop) {
    // Regions.
    const std::int32_t reach = compose::effects_outset(layer.effects);
    const geom::Rect bounds = compose::render_bounds(layer, b.region);
    const geom::Rect region = compose::effects_region(b.region, bounds, reach);
    geom::Rect paint_bounds = bounds;
    const auto* shape = layer.content_as<doc::ShapeContent>();
    if (shape)
        if (auto pb = compose::floored_path_bounds(shape->path); pb && !pb->is_empty()) paint_bounds = *pb;
    Chain ch{b, layer, 0, compose::transparent_outside_tiles(layer) ? region : b.region, paint_bounds};

    // The layer and its shape.
    std::optional<std::uint32_t> split_stroke;
    std::uint32_t g;
    std::optional<compose::ShapeRasterPair> pair;
    if (shape && shape->stroke) pair = compose::render_shape_fill_and_stroke(*shape, b.region);
    if (pair) {
        const auto fill = std::make_shared<const raster::Surface>(std::move(pair->fill));
        const auto stroke = std::make_shared<const raster::Surface>(std::move(pair->stroke));
        const auto content = [&](std::shared_ptr<const raster::Surface> s, std::uint8_t kind) {
            PlanStep c = ch.step(PassKind::Content);
            const std::vector<float> px = s->default_pixel_f32();
            if (!px.empty()) c.color = color::pixel_to_srgb(s->format, px);
            if (!s->tiles.empty()) c.texture = TextureSource{std::move(s), layer.id, kind};
            return b.push(std::move(c));
        };
        g = content(fill, kPageContent);
        split_stroke = content(stroke, kPageStroke);
    } else {
        auto c = plan_layer_content(b, layer);
        if (!c) return c;
        g = *c;
        if (!layer.is_group()) b.steps.back().scissor = ch.scissor;
    }
    for (const Layer* cl : clipped) {
        auto r = plan_clipped_layer(b, *cl, g);
        if (!r) return r;
        g = *r;
    }
    ch.entry = b.fx_layers.size();
    b.fx_layers.push_back({&layer, region, paint_bounds});
    const bool outline = outline_mode(layer);

    std::uint32_t L;
    if (!split_stroke) {
        b.retain(g);
        L = g;
    } else {
        b.retain(g);
        b.retain(*split_stroke);
        PlanStep bl = ch.step(PassKind::Blend);
        bl.a = g;
        bl.b = *split_stroke;
        L = b.push(std::move(bl));
        if (layer.mask) {
            const auto mask = layer_mask_binding(b, layer);
            const auto masked = [&](std::uint32_t in) {
                PlanStep m = ch.step(PassKind::Mask);
                m.a = in;
                m.mask = mask;
                return b.push(std::move(m));
            };
            g = masked(g);
            L = masked(L);
            split_stroke = masked(*split_stroke);
        }
    }
    if (outline) {
        PlanStep s = ch.step(PassKind::FxInit);
        s.op_kind = 7;
        s.a = L;
        s.effect_map = ch.map(-1, 0);
        L = b.push(std::move(s));
    }

    // The enabled effects, last in the list first, with their index among
    // the enabled effects in list order.
    std::vector<std::pair<std::int64_t, const doc::Effect*>> fx;
    {
        std::int64_t index = 0;
        for (const doc::Effect& e : layer.effects.items)
            if (doc::effect_enabled(e)) fx.emplace_back(index++, &e);
        std::reverse(fx.begin(), fx.end());
    }
    const auto patterns = std::span<const doc::DocumentPattern>(b.document->patterns);

    // Exterior.
    b.retain(backdrop);
    std::uint32_t E = backdrop;
    if (atop) E = ch.init(1, backdrop, std::nullopt, 1);
    const float fill = std::clamp(layer.fill_opacity, 0.0f, 1.0f);
    for (const auto& [i, e] : fx)
        if (const auto* d = std::get_if<doc::DropShadow>(e))
            E = ch.paint(E, L, ch.map(i, 0), 0, solid(d->shadow.color), d->shadow.common.blend,
                         d->shadow.common.opacity, d->shadow.knocks_out ? F_KNOCKOUT : 0, 1.0f - fill, b.region);
    for (const auto& [i, e] : fx)
        if (const auto* o = std::get_if<doc::OuterGlow>(e))
            E = ch.paint(E, L, ch.map(i, 0), 0, glow_paint(patterns, o->glow), o->glow.common.blend,
                         o->glow.common.opacity, 0, 1, paint_bounds);

    // Interior.
    std::uint32_t I;
    if (!split_stroke && !outline) {
        I = ch.init(2, g, std::nullopt, layer.fill_opacity);
    } else {
        b.retain(L);
        I = ch.init(5, g, L, layer.fill_opacity);
    }
    for (const auto& [i, e] : fx)
        if (const auto* po = std::get_if<doc::PatternOverlay>(e)) {
            const doc::DocumentPattern* pat = doc::find_pattern(patterns, po->id, po->name);
            if (!pat || pat->width == 0 || pat->height == 0) continue;
            Paint p;
            p.type = Paint::Pattern;
            p.pattern = pat;
            p.ox = po->phase[0] + (po->link ? static_cast<float>(paint_bounds.x0) : 0.0f);
            p.oy = po->phase[1] + (po->link ? static_cast<float>(paint_bounds.y0) : 0.0f);
            const float rad = po->angle * std::numbers::pi_v<float> / 180.0f;
            p.cos = std::cos(rad);
            p.sin = std::sin(rad);
            p.inv_scale = inverse_scale(po->scale);
            I = ch.paint(I, L, std::nullopt, 0, p, po->common.blend, po->common.opacity, F_GATE, 1, paint_bounds);
        }
    for (const auto& [i, e] : fx)
        if (const auto* go = std::get_if<doc::GradientOverlay>(e)) {
            Paint p;
            p.type = Paint::Gradient;
            p.gradient = &go->gradient;
            I = ch.paint(I, L, std::nullopt, 0, p, go->common.blend, go->common.opacity, F_GATE, 1, paint_bounds);
        }
    for (const auto& [i, e] : fx)
        if (const auto* co = std::get_if<doc::ColorOverlay>(e))
            I = ch.paint(I, L, std::nullopt, 0, solid(co->color), co->common.blend, co->common.opacity, F_GATE, 1,
                         paint_bounds);
    for (const auto& [i, e] : fx)
        if (const auto* sa = std::get_if<doc::Satin>(e))
            I = ch.paint(I, L, ch.map(i, 0), 0, solid(sa->color), sa->common.blend, sa->common.opacity, F_REL, 1,
                         paint_bounds);
    for (const auto& [i, e] : fx)
        if (const auto* ig = std::get_if<doc::InnerGlow>(e))
            I = ch.paint(I, L, ch.map(i, 0), 0, glow_paint(patterns, ig->glow), ig->glow.common.blend,
                         ig->glow.common.opacity, F_REL, 1, paint_bounds);
    for (const auto& [i, e] : fx)
        if (const auto* is = std::get_if<doc::InnerShadow>(e))
            I = ch.paint(I, L, ch.map(i, 0), 0, solid(is->shadow.color), is->shadow.common.blend,
                         is->shadow.common.opacity, F_REL, 1, paint_bounds);
    if (split_stroke) {
        b.retain(L);
        I = ch.init(4, I, L, layer.fill_opacity, *split_stroke);
    }
    const auto stroke_frame = [&](const doc::StrokeFx& s) {
        return compose::stroke_gradient_bounds(*b.document, layer, s).value_or(paint_bounds);
    };
    for (const auto& [i, e] : fx)
        if (const auto* st = std::get_if<doc::Stroke>(e); st && st->stroke.position != doc::StrokePosition::Outside) {
            const doc::StrokeFx& s = st->stroke;
            const float w = s.position == doc::StrokePosition::Center ? s.size * 0.5f : s.size;
            if (!(w > 0)) continue;
            I = ch.paint(I, L, ch.map(i, 1), std::min(w + 0.5f, 1.0f), resolve_effect_paint(patterns, s.paint, {0, 0}),
                         s.common.blend, s.common.opacity, F_GATE, 1, stroke_frame(s));
        }
    const auto bevel_parts = [&](std::uint32_t acc, std::int64_t i, const doc::Bevel& bv, std::uint32_t flags) {
        acc = ch.paint(acc, L, ch.map(i, 0), 0, solid(bv.highlight_color), bv.highlight.blend, bv.highlight.opacity,
                       flags, 1, paint_bounds);
        return ch.paint(acc, L, ch.map(i, 1), 0, solid(bv.shadow_color), bv.shadow.blend, bv.shadow.opacity, flags, 1,
                        paint_bounds);
    };
    for (const auto& [i, e] : fx)
        if (const auto* be = std::get_if<doc::BevelEmboss>(e);
            be && (be->bevel.style == doc::BevelStyle::InnerBevel || be->bevel.style == doc::BevelStyle::StrokeEmboss))
            I = bevel_parts(I, i, be->bevel, F_REL);
    b.retain(L);
    const std::uint32_t N = ch.init(3, I, L, 1);

    // Outside strokes.
    std::vector<std::pair<std::int64_t, const doc::StrokeFx*>> outside;
    for (const auto& [i, e] : fx)
        if (const auto* st = std::get_if<doc::Stroke>(e)) {
            const auto& s = st->stroke;
            if ((s.position == doc::StrokePosition::Outside && s.size > 0) ||
                (s.position == doc::StrokePosition::Center && s.size * 0.5f > 0))
                outside.emplace_back(i, &s);
        }
    if (!outside.empty()) {
        std::optional<std::uint32_t> coverage, colour;
        if (outline) {
            b.retain(N);
            coverage = ch.init(6, N, std::nullopt, 1);
        }
        std::uint32_t flags = outline ? (F_STROKE_OUT | F_OUTLINE) : shape ? (F_STROKE_OUT | F_VECTOR) : F_STROKE_OUT;
        bool first = true;
        for (const auto& [i, s] : outside) {
            const std::uint32_t f = flags | (first ? F_FIRST : 0u);
            first = false;
            PlanStep c = ch.step(PassKind::FxStroke);
            const Paint paint = resolve_effect_paint(patterns, s->paint, {0, 0});
            ch.paint_fields(c, paint, stroke_frame(*s));
            if (paint.type == Paint::None) c.p2[2] = 3;
            b.retain(E);
            b.retain(L);
            c.a = E;
            c.b = L;
            if (coverage) {
                b.retain(*coverage);
                c.c = coverage;
            }
            c.d = colour;
            c.op_kind = 0;
            c.effect_map = ch.map(i, 0);
            c.mode = static_cast<std::uint8_t>(s->common.blend);
            c.opacity = s->common.opacity;
            c.flags |= f;
            colour = b.push(std::move(c));
            PlanStep v = ch.step(PassKind::FxStroke);
            b.retain(E);
            b.retain(L);
            v.a = E;
            v.b = L;
            v.c = coverage;
            v.op_kind = 1;
            v.effect_map = ch.map(i, 0);
            v.mode = static_cast<std::uint8_t>(s->common.blend);
            v.opacity = s->common.opacity;
            v.flags = f;
            coverage = b.push(std::move(v));
        }
        PlanStep end = ch.step(PassKind::FxStrokeEnd);
        end.a = E;
        end.b = colour;
        end.c = coverage;
        E = b.push(std::move(end));
    }
    for (const auto& [i, e] : fx)
        if (const auto* be = std::get_if<doc::BevelEmboss>(e); be && be->bevel.style == doc::BevelStyle::OuterBevel)
            E = bevel_parts(E, i, be->bevel, 0);

    // Merge.
    const color::BlendMode m =
        layer.blend == color::BlendMode::PassThrough ? color::BlendMode::Normal : layer.blend;
    std::uint32_t gamma_flag = 0;
    float gamma = 1;
    if (layer.content_as<doc::TextContent>()) {
        const float tg = compose::psblend::text_gamma();
        if (tg != 1.0f) {
            gamma_flag = F_TEXT_GAMMA;
            gamma = tg;
        }
    }
    std::vector<std::pair<std::int64_t, const doc::Bevel*>> embosses;
    for (const auto& [i, e] : fx)
        if (const auto* be = std::get_if<doc::BevelEmboss>(e);
            be && (be->bevel.style == doc::BevelStyle::Emboss || be->bevel.style == doc::BevelStyle::PillowEmboss))
            embosses.emplace_back(i, &be->bevel);
    const auto merge = [&](std::uint32_t a, std::uint32_t bb, std::uint32_t c, float opacity, std::uint32_t flags,
                           float p4w) {
        PlanStep s = ch.step(PassKind::FxMerge);
        s.a = a;
        s.b = bb;
        s.c = c;
        s.mode = static_cast<std::uint8_t>(m);
        s.opacity = opacity;
        s.flags = flags;
        s.p4[3] = p4w;
        return b.push(std::move(s));
    };
    std::uint32_t result;
    b.retain(backdrop);
    if (embosses.empty()) {
        result = merge(E, N, backdrop, layer.opacity, gamma_flag | (atop ? F_ATOP : 0u), gamma);
    } else {
        b.retain(E);
        std::uint32_t H = merge(E, N, E, 1, gamma_flag, gamma);
        for (const auto& [i, bv] : embosses) H = bevel_parts(H, i, *bv, 0);
        b.retain(H);
        result = merge(H, H, backdrop, layer.opacity, F_NO_LAYER | (atop ? F_ATOP : 0u), 1);
    }
    b.release(L);
    return clip_result_to_rect(b, backdrop, result, ch.scissor);
}

}  // namespace lf::gpu
