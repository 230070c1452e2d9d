#include "compose/effects_pass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "compose/fx_paint.h"
#include "compose/psblend.h"

namespace lf::compose {
namespace {

using color::BlendMode;
using effects::INSIDE_EPS;
constexpr float kFar = 1e9f;

float outline_share(float cov, float layer_alpha) {
    const float outside = std::max(1.0f - std::clamp(cov, 0.0f, 1.0f), 0.0f);
    const float rest = 1.0f - std::clamp(layer_alpha, 0.0f, 1.0f);
    return rest <= 1e-6f ? 1.0f : std::min(outside / rest, 1.0f);
}

BlendMode merge_mode(BlendMode m) {
    return (m == BlendMode::PassThrough || m == BlendMode::Dissolve) ? BlendMode::Normal : m;
}

// The working state of one call over the content rectangle R.
struct Pass {
    const doc::Layer& layer;
    const effects::FxMaps* fx;
    const PatternCache* patterns;
    geom::Rect R;
    std::size_t n;
    effects::PaintPlace place;
    std::vector<const doc::Effect*> enabled;
    std::vector<float> X, P;
    std::vector<Pixel> W, L;

    std::vector<float> map_of(std::size_t e, std::size_t which = 0) const {
        if (!fx || e >= fx->maps.size() || which >= fx->maps[e].size()) return std::vector<float>(n, 0.0f);
        return effects::crop(fx->region, fx->maps[e][which].values, R, 0.0f);
    }
    std::vector<float> relative(std::vector<float> c) const {
        for (std::size_t i = 0; i < n; ++i) c[i] = X[i] > INSIDE_EPS ? std::min(c[i] / X[i], 1.0f) : 0.0f;
        return c;
    }
    std::uint8_t kind_of(std::size_t e) const { return fx && e < fx->kinds.size() ? fx->kinds[e] : 0; }

    // Every effect of kind T, last in the list first.
    template <class T, class F>
    void each_reversed(F&& fn) const {
        for (std::size_t k = enabled.size(); k-- > 0;) {
            if (const auto* v = std::get_if<T>(enabled[k])) fn(k, *v);
        }
    }

    geom::Rect stroke_frame(const doc::StrokeFx& s) const {
        if (fx) {
            const auto key = std::bit_cast<std::uint32_t>(doc::band_outside(s));
            for (const auto& [w, frame] : fx->stroke_frames) {
                if (std::bit_cast<std::uint32_t>(w) == key) return frame;
            }
        }
        return place.frame;
    }

    // The shape's own stroke and its mask, when it has one.
    const ShapeStrokeInput* stroke = nullptr;
    bool has_stroke = false;
    // The stroke of a shape drawn as a vector outline (the maps hold its shape).
    bool vector_stroke = false;
    bool shape_layer = false;
    std::array<double, 2> origin{0, 0};

    Pixel stroke_px(std::size_t i) const {
        return (has_stroke && i < stroke->stroke->pixels.size()) ? stroke->stroke->pixels[i] : Pixel{0, 0, 0, 0};
    }
    float mask_at(std::size_t i) const { return i < stroke->mask.size() ? stroke->mask[i] : 1.0f; }

    void bevels(std::span<Pixel> target, bool relative_coverage, auto&& wanted) const {
        each_reversed<doc::BevelEmboss>([&](std::size_t k, const doc::BevelEmboss& b) {
            if (!wanted(static_cast<effects::BevelRegion>(kind_of(k)))) return;
            auto hi = map_of(k, 0), sh = map_of(k, 1);
            if (relative_coverage) {
                hi = relative(std::move(hi));
                sh = relative(std::move(sh));
            }
            effects::paint_color(target, hi, effects::effect_rgb(b.bevel.highlight_color), b.bevel.highlight.blend,
                                 b.bevel.highlight.opacity);
            effects::paint_color(target, sh, effects::effect_rgb(b.bevel.shadow_color), b.bevel.shadow.blend,
                                 b.bevel.shadow.opacity);
        });
    }
};

// 1. Shape alpha.
void shape_alpha(Pass& p, const RgbaF32Buffer& content) {
    const std::size_t n = p.n;
    p.X.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = content.pixels[i][3];
        p.X[i] = p.has_stroke ? (a + (1.0f - a) * p.stroke_px(i)[3]) * p.mask_at(i) : a;
    }
    if (p.vector_stroke) {
        const auto shape = effects::crop(p.fx->region, p.fx->shape.values, p.R, 0.0f);
        for (std::size_t i = 0; i < n; ++i) {
            if (shape[i] > p.X[i] || std::isnan(p.X[i])) p.X[i] = shape[i];
        }
    }
}

// 2. Exterior result: the backdrop over R.
void exterior_backdrop(Pass& p, const RgbaF32Buffer& acc) {
    const geom::Rect& R = p.R;
    p.W.assign(p.n, Pixel{0, 0, 0, 0});
    const geom::Rect o = R.intersect(acc.rect);
    for (std::int64_t y = o.y0; y < o.y1; ++y) {
        for (std::int64_t x = o.x0; x < o.x1; ++x) {
            p.W[static_cast<std::size_t>((y - R.y0) * R.width() + (x - R.x0))] =
                acc.pixels[static_cast<std::size_t>((y - acc.rect.y0) * acc.rect.width() + (x - acc.rect.x0))];
        }
    }
}

// 4 and 5. Drop shadows, then outer glows, over the exterior.
void exterior_effects(Pass& p) {
    const float k_fill = 1.0f - std::clamp(p.layer.fill_opacity, 0.0f, 1.0f);
    p.each_reversed<doc::DropShadow>([&](std::size_t k, const doc::DropShadow& d) {
        auto c = p.map_of(k);
        if (d.shadow.knocks_out) {
            for (std::size_t i = 0; i < p.n; ++i) c[i] *= 1.0f - p.X[i] * k_fill;
        }
        effects::paint_color(p.W, c, effects::effect_rgb(d.shadow.color), d.shadow.common.blend,
                             d.shadow.common.opacity);
    });
    p.each_reversed<doc::OuterGlow>([&](std::size_t k, const doc::OuterGlow& g) {
        effects::paint_glow(p.W, p.map_of(k), g.glow, p.place, p.patterns);
    });
}

// 6. Interior result: the content at the fill opacity a1, P marking the inside.
void interior(Pass& p, const RgbaF32Buffer& content, float a1) {
    const std::size_t n = p.n;
    p.L.resize(n);
    p.P.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const bool inside = p.X[i] > INSIDE_EPS;
        const float a = content.pixels[i][3];
        float alpha = 0.0f;
        if (inside) {
            alpha = (p.vector_stroke || p.has_stroke)
                        ? std::min(a * (p.has_stroke ? p.mask_at(i) : 1.0f) / p.X[i], 1.0f) * a1
                        : a1;
        }
        p.L[i] = {content.pixels[i][0], content.pixels[i][1], content.pixels[i][2], alpha};
        p.P[i] = inside ? 1.0f : 0.0f;
    }
}

// 7 to 12. Pattern, gradient and colour overlays, satins, inner glows and
// inner shadows over the interior.
void interior_effects(Pass& p) {
    p.each_reversed<doc::PatternOverlay>([&](std::size_t, const doc::PatternOverlay& po) {
        pattern::Placement pl;
        pl.ox = po.phase[0] + (po.link ? p.origin[0] : 0.0);
        pl.oy = po.phase[1] + (po.link ? p.origin[1] : 0.0);
        const double a = static_cast<double>(po.angle) * std::numbers::pi / 180.0;
        pl.cos = std::cos(a);
        pl.sin = std::sin(a);
        pl.inv_scale = (std::isfinite(po.scale) && po.scale > 0.001f) ? 1.0 / static_cast<double>(po.scale) : 1.0;
        effects::paint_pattern(p.L, p.P, p.patterns, po.id, po.name, pl, p.R, po.common.blend, po.common.opacity);
    });
    p.each_reversed<doc::GradientOverlay>([&](std::size_t, const doc::GradientOverlay& go) {
        effects::paint(p.L, p.P, doc::FxPaint{go.gradient}, p.place, go.common.blend, go.common.opacity, p.patterns);
    });
    p.each_reversed<doc::ColorOverlay>([&](std::size_t, const doc::ColorOverlay& co) {
        effects::paint_color(p.L, p.P, effects::effect_rgb(co.color), co.common.blend, co.common.opacity);
    });
    p.each_reversed<doc::Satin>([&](std::size_t k, const doc::Satin& s) {
        effects::paint_color(p.L, p.relative(p.map_of(k)), effects::effect_rgb(s.color), s.common.blend,
                             s.common.opacity);
    });
    p.each_reversed<doc::InnerGlow>([&](std::size_t k, const doc::InnerGlow& g) {
        effects::paint_glow(p.L, p.relative(p.map_of(k)), g.glow, p.place, p.patterns);
    });
    p.each_reversed<doc::InnerShadow>([&](std::size_t k, const doc::InnerShadow& s) {
        effects::paint_color(p.L, p.relative(p.map_of(k)), effects::effect_rgb(s.shadow.color),
                             s.shadow.common.blend, s.shadow.common.opacity);
    });
}

// 13 to 17. The fill after the interior effects (a2), the shape's own stroke,
// inside and centre strokes, inner bevels and the anti-aliased edge.
void interior_strokes_and_edge(Pass& p, float a2) {
    const std::size_t n = p.n;
    if (a2 < 1.0f) {
        for (auto& px : p.L) px[3] *= a2;
    }
    if (p.has_stroke) {
        for (std::size_t i = 0; i < n; ++i) {
            const Pixel s = p.stroke_px(i);
            if (!(s[3] > 0.0f) || !(p.X[i] > INSIDE_EPS)) continue;
            const float a = std::min(s[3] * p.mask_at(i) / p.X[i], 1.0f) * p.layer.fill_opacity;
            p.L[i] = psblend::composite(BlendMode::Normal, p.L[i], {s[0], s[1], s[2], a}, 1.0f);
        }
    }
    const bool fields = p.fx && p.fx->inside && p.fx->outside;
    std::vector<float> inside_field;
    if (fields) inside_field = effects::crop(p.fx->region, *p.fx->inside, p.R, 0.0f);
    p.each_reversed<doc::Stroke>([&](std::size_t, const doc::Stroke& st) {
        const auto& s = st.stroke;
        if (s.position == doc::StrokePosition::Outside) return;
        const float w = s.position == doc::StrokePosition::Inside ? s.size : s.size * 0.5f;
        if (!(w > 0.0f)) return;
        std::vector<float> band(n, 0.0f);
        if (fields) {
            for (std::size_t i = 0; i < n; ++i) {
                if (p.X[i] > INSIDE_EPS) band[i] = std::clamp(w + 0.5f - inside_field[i], 0.0f, 1.0f);
            }
        }
        effects::PaintPlace place = p.place;
        place.frame = p.stroke_frame(s);
        effects::paint(p.L, band, s.paint, place, s.common.blend, s.common.opacity, p.patterns);
    });
    p.bevels(p.L, true, [](effects::BevelRegion r) { return r == effects::BevelRegion::Inner; });
    for (std::size_t i = 0; i < n; ++i) p.L[i][3] *= std::min(p.X[i], 1.0f);
}

// 18. Outside strokes, first to last, each over the exterior as it stood before them.
void outside_strokes(Pass& p) {
    const std::size_t n = p.n;
    const bool fields = p.fx && p.fx->inside && p.fx->outside;
    bool any_outer = false;
    for (const auto* e : p.enabled) {
        if (const auto* st = std::get_if<doc::Stroke>(e)) any_outer |= doc::band_outside(st->stroke) > 0.0f;
    }
    if (!fields || !any_outer) return;
    const auto D = effects::crop(p.fx->region, p.fx->outline ? *p.fx->outline : *p.fx->outside, p.R, kFar);
    const std::vector<Pixel> W0 = p.W;
    std::vector<float> cover(n, 0.0f), share(n), unit(n);
    std::vector<Pixel> accum(n, Pixel{0, 0, 0, 0});
    for (const auto* e : p.enabled) {
        const auto* st = std::get_if<doc::Stroke>(e);
        if (!st) continue;
        const auto& s = st->stroke;
        const float ext = doc::band_outside(s);
        if (!(ext > 0.0f)) continue;
        for (std::size_t i = 0; i < n; ++i) {
            float b = std::clamp(ext + 0.5f - D[i], 0.0f, 1.0f);
            if (p.vector_stroke) {
                b *= outline_share(p.X[i], p.L[i][3]);
            } else if (p.X[i] > INSIDE_EPS) {
                b = p.shape_layer ? 0.0f : 1.0f;
            }
            share[i] = (1.0f - cover[i]) * b * s.common.opacity;
            cover[i] += share[i];
            unit[i] = share[i] > 0.0f ? 1.0f : 0.0f;
        }
        std::vector<Pixel> Q = W0;
        effects::PaintPlace place = p.place;
        place.frame = p.stroke_frame(s);
        effects::paint(Q, unit, s.paint, place, s.common.blend, 1.0f, p.patterns);
        for (std::size_t i = 0; i < n; ++i) {
            if (!(share[i] > 0.0f)) continue;
            for (int c = 0; c < 3; ++c) accum[i][c] += Q[i][c] * Q[i][3] * share[i];
            accum[i][3] += Q[i][3] * share[i];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!(cover[i] > 0.0f)) continue;
        const float k = 1.0f - std::min(cover[i], 1.0f);
        const float alpha = p.W[i][3] * k + accum[i][3];
        if (alpha > 0.0f) {
            for (int c = 0; c < 3; ++c) p.W[i][c] = (p.W[i][c] * p.W[i][3] * k + accum[i][c]) / alpha;
            p.W[i][3] = std::min(alpha, 1.0f);
        }
    }
}

// 19 to 21. Outer bevels on the exterior, the interior merged into it in the
// layer's blend mode, then emboss and stroke-band bevels.
void merge_interior(Pass& p) {
    p.bevels(p.W, false, [](effects::BevelRegion r) { return r == effects::BevelRegion::Outer; });
    const BlendMode mode = merge_mode(p.layer.blend);
    const float gamma = p.layer.content_as<doc::TextContent>() ? psblend::text_gamma() : 1.0f;
    for (std::size_t i = 0; i < p.n; ++i) {
        if (p.L[i][3] > 0.0f) p.W[i] = psblend::composite_gamma(mode, p.W[i], p.L[i], 1.0f, gamma);
    }
    p.bevels(p.W, false, [](effects::BevelRegion r) {
        return r == effects::BevelRegion::Both || r == effects::BevelRegion::StrokeBand;
    });
}

// 22. Mix with the backdrop by the layer's opacity.
void mix_with_backdrop(const Pass& p, RgbaF32Buffer& acc) {
    const geom::Rect& R = p.R;
    const float op = p.layer.opacity;
    const std::int64_t aw = acc.rect.width();
    for (std::size_t i = 0; i < acc.pixels.size(); ++i) {
        Pixel& C = acc.pixels[i];
        Pixel Wp = C;
        if (aw > 0) {
            const std::int64_t x = acc.rect.x0 + static_cast<std::int64_t>(i) % aw;
            const std::int64_t y = acc.rect.y0 + static_cast<std::int64_t>(i) / aw;
            if (x >= R.x0 && x < R.x1 && y >= R.y0 && y < R.y1) {
                Wp = p.W[static_cast<std::size_t>((y - R.y0) * R.width() + (x - R.x0))];
            }
        }
        const float alpha = C[3] + (Wp[3] - C[3]) * op;
        if (!(alpha > 0.0f)) {
            C = {0, 0, 0, 0};
            continue;
        }
        Pixel out;
        for (int c = 0; c < 3; ++c) out[c] = (C[c] * C[3] + (Wp[c] * Wp[3] - C[c] * C[3]) * op) / alpha;
        out[3] = alpha;
        C = out;
    }
}

}  // namespace

void composite_with_effects(const doc::Layer& layer, const RgbaF32Buffer& content, RgbaF32Buffer& acc,
                            const EffectsEntry* entry, const geom::Rect& frame, const geom::Rect& canvas,
                            const PatternCache* patterns, const ShapeStrokeInput& stroke) {
    const geom::Rect R = content.rect;
    const effects::FxMaps* fx = entry ? &entry->maps : nullptr;
    std::array<double, 2> origin{static_cast<double>(frame.x0), static_cast<double>(frame.y0)};
    if (layer.effects.reference) origin = *layer.effects.reference;
    Pass p{layer,
           fx,
           patterns,
           R,
           content.pixels.size(),
           effects::PaintPlace{frame, canvas, origin, R},
           {},
           {},
           {},
           {},
           {},
           &stroke,
           stroke.stroke != nullptr,
           fx && fx->vector_stroke,
           layer.content_as<doc::ShapeContent>() != nullptr,
           origin};
    for (const auto& e : layer.effects.items) {
        if (doc::effect_enabled(e)) p.enabled.push_back(&e);
    }

    shape_alpha(p, content);
    exterior_backdrop(p, acc);
    exterior_effects(p);
    const float a1 = layer.blend_interior ? 1.0f : layer.fill_opacity;
    const float a2 = layer.blend_interior ? layer.fill_opacity : 1.0f;
    interior(p, content, a1);
    interior_effects(p);
    interior_strokes_and_edge(p, a2);
    outside_strokes(p);
    merge_interior(p);
    mix_with_backdrop(p, acc);
}

std::int32_t effects_outset(const doc::Effects& fx) {
    float r = 0.0f;
    for (const auto& e : fx.items) {
        if (!doc::effect_enabled(e)) continue;
        const float reach = std::visit(
            [](const auto& v) -> float {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, doc::DropShadow> || std::is_same_v<T, doc::InnerShadow>) {
                    return v.shadow.distance + v.shadow.size;
                } else if constexpr (std::is_same_v<T, doc::OuterGlow> || std::is_same_v<T, doc::InnerGlow>) {
                    return v.glow.size;
                } else if constexpr (std::is_same_v<T, doc::Stroke>) {
                    return v.stroke.size;
                } else if constexpr (std::is_same_v<T, doc::Satin>) {
                    return v.distance + v.size;
                } else if constexpr (std::is_same_v<T, doc::BevelEmboss>) {
                    return v.bevel.size + v.bevel.soften;
                } else {
                    return 0.0f;
                }
            },
            e);
        if (!std::isfinite(reach)) continue;
        r = std::max(r, reach);
    }
    return static_cast<std::int32_t>(std::ceil(std::min(std::max(r, 0.0f), 512.0f))) + 2;
}

}  // namespace lf::compose
