#include "gpu/effect_maps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "compose/adjust_tables.h"
#include "compose/fx_kernel.h"
#include "core/siphash.h"
#include "doc/document.h"
#include "doc/path.h"
#include "doc/text.h"

namespace lf::gpu {

namespace {

using Lut = std::shared_ptr<const std::vector<float>>;

float deg(float d) { return d * std::numbers::pi_v<float> / 180.0f; }

// Half away from zero, saturated to 32 bits (NaN as 0).
std::int32_t round_away(float v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(static_cast<double>(v));
    return static_cast<std::int32_t>(std::clamp<double>(r, INT32_MIN, INT32_MAX));
}

std::int32_t field_radius(float x) {
    if (std::isnan(x)) x = 0;
    const double c = std::ceil(std::min<double>(x, 512.0));
    return static_cast<std::int32_t>(std::max<double>(c, INT32_MIN + 2.0)) + 2;
}

Lut contour_table(const doc::Contour& c) {
    if (const auto* custom = std::get_if<doc::CustomContour>(&c))
        return std::make_shared<const std::vector<float>>(compose::build_curve_lut(custom->points));
    return nullptr;
}

struct Builder {
    EffectMapPlan plan;

    MapInput add(MapPass p) {
        plan.passes.push_back(std::move(p));
        return MapPassRef{plan.passes.size() - 1};
    }
    void field(std::uint8_t kind, std::int32_t radius) { plan.fields.push_back({kind, radius}); }

    MapInput shift(MapInput a, float dx, float dy, float z, float w) {
        MapPass p;
        p.kind = PassKind::MShift;
        p.a = a;
        p.p0 = {dx, dy, z, w};
        p.reach = static_cast<std::int32_t>(std::max(std::abs(dx), std::abs(dy)));
        return add(std::move(p));
    }
    MapInput dilate(MapInput a, MapInput b, float c) {
        MapPass p;
        p.kind = PassKind::MDilate;
        p.a = a;
        p.b = b;
        p.p0 = {c, 0, 0, 0};
        return add(std::move(p));
    }
    MapInput blur(MapInput input, float size) {
        const compose::effects::Kernel k = compose::effects::blur_kernel(size);
        if (k.radius == 0 || k.weights.empty()) return input;
        const auto table = std::make_shared<const std::vector<float>>(k.weights);
        const auto r = static_cast<std::int32_t>(k.radius);
        MapPass h;
        h.kind = PassKind::MBlur;
        h.a = input;
        h.lut = table;
        h.reach = r;
        h.p0 = {0, static_cast<float>(r), 0, 0};
        const MapInput first = add(std::move(h));
        MapPass v = plan.passes.back();
        v.a = first;
        v.p0[0] = 1;
        return add(std::move(v));
    }
    MapInput contour(MapInput input, const Lut& table) {
        if (!table) return input;
        MapPass p;
        p.kind = PassKind::MFinish;
        p.a = input;
        p.lut = table;
        p.p0 = {0, 0, 1, 0};
        return add(std::move(p));
    }
    void finish(MapInput a, MapInput b, bool invert, const Lut& table, bool times_shape) {
        MapPass p;
        p.kind = PassKind::MFinish;
        p.target = MapTarget::Map(0);
        p.a = a;
        p.c = times_shape ? MapInput(MapShape{}) : MapInput(MapNone{});
        p.p0 = {std::holds_alternative<MapNone>(b) ? 0.0f : 1.0f, invert ? 1.0f : 0.0f, table ? 1.0f : 0.0f,
                times_shape ? 1.0f : 0.0f};
        p.b = b;
        p.lut = table;
        add(std::move(p));
    }
};

void shadow_plan(Builder& b, const doc::Shadow& s, bool inner, float light_angle) {
    const float a = deg(s.use_global_light ? light_angle : s.angle);
    const std::int32_t dx = round_away(-std::cos(a) * s.distance), dy = round_away(std::sin(a) * s.distance);
    MapInput m = MapShape{};
    if (inner || dx != 0 || dy != 0) {
        const float v = inner ? 1.0f : 0.0f;
        m = b.shift(MapShape{}, static_cast<float>(dx), static_cast<float>(dy), v, v);
    }
    const std::int32_t c = round_away(s.size * s.spread);
    if (c > 0) {
        const std::uint8_t k = inner ? 4 : 3;
        b.field(k, field_radius(static_cast<float>(c)));
        MapInput d = MapField{k};
        if (dx != 0 || dy != 0)
            d = b.shift(d, static_cast<float>(dx), static_cast<float>(dy), inner ? -0.5f : 1e10f, 0);
        m = b.dilate(m, d, static_cast<float>(c));
    }
    const float blur = s.size * (1 - s.spread);
    if (std::isfinite(blur)) m = b.blur(m, blur);
    b.finish(m, MapNone{}, false, contour_table(s.contour), inner);
    b.plan.map_count = 1;
}

void glow_plan(Builder& b, const doc::Glow& g, bool inner) {
    const bool invert = inner && g.source == doc::GlowSource::Center;
    if (g.technique == doc::GlowTechnique::Precise) {
        const std::uint8_t k = inner ? 5 : 3;
        b.field(k, field_radius(std::max(1 + g.size, 0.0f)));
        const float s = std::floor(g.size * g.spread);
        MapPass p;
        p.kind = PassKind::MGlow;
        p.a = MapField{k};
        p.p0 = {s, std::max(1 + g.size - s, 0.001f), invert ? 1.0f : 0.0f, 0.5f};
        const MapInput m = b.add(std::move(p));
        b.finish(m, MapNone{}, false, contour_table(g.contour), inner);
    } else {
        MapInput m = MapShape{};
        if (inner) m = b.shift(MapShape{}, 0, 0, 0, 1);
        const std::int32_t c = round_away(g.size * g.spread);
        if (c > 0) {
            const std::uint8_t k = inner ? 4 : 3;
            b.field(k, field_radius(static_cast<float>(c)));
            m = b.dilate(m, MapField{k}, static_cast<float>(c));
        }
        const float blur = g.size * (1 - g.spread);
        if (std::isfinite(blur)) m = b.blur(m, blur);
        const auto table = compose::effects::contour_lut(g.contour, g.range);
        b.finish(m, MapNone{}, invert, table ? std::make_shared<const std::vector<float>>(*table) : nullptr, inner);
    }
    b.plan.map_count = 1;
}

void satin_plan(Builder& b, const doc::Satin& s) {
    const float a = deg(s.angle);
    const std::int32_t dx = round_away(-std::cos(a) * s.distance), dy = round_away(std::sin(a) * s.distance);
    const bool still = dx == 0 && dy == 0;
    const MapInput m1 = still ? MapInput(MapShape{}) : b.shift(MapShape{}, float(dx), float(dy), 0, 0);
    const MapInput b1 = b.blur(m1, s.size);
    const MapInput m2 = still ? MapInput(MapShape{}) : b.shift(MapShape{}, float(-dx), float(-dy), 0, 0);
    const MapInput b2 = b.blur(m2, s.size);
    const Lut t = contour_table(s.contour);
    const MapInput c1 = b.contour(b1, t);
    const MapInput c2 = b.contour(b2, t);
    b.finish(c1, c2, s.invert, nullptr, true);
    b.plan.map_count = 1;
}

void stroke_plan(Builder& b, const doc::StrokeFx& s, bool vector_flag) {
    const float w = s.size;
    float o = 0, i = 0;
    switch (s.position) {
        case doc::StrokePosition::Outside: o = w; break;
        case doc::StrokePosition::Inside: i = w; break;
        case doc::StrokePosition::Center: o = i = w / 2; break;
    }
    if (o > 0) {
        const std::uint8_t k = vector_flag ? 6 : 3;
        b.field(k, field_radius(o));
        MapPass p;
        p.kind = PassKind::MStroke;
        p.a = MapField{k};
        p.p0 = {o, 0, 0, 0};
        p.target = MapTarget::Map(0);
        b.add(std::move(p));
    }
    if (i > 0) {
        b.field(5, field_radius(i));
        MapPass p;
        p.kind = PassKind::MStroke;
        p.a = MapField{5};
        p.p0 = {i, 0, 0, 0};
        p.target = MapTarget::Map(1);
        b.add(std::move(p));
    }
    b.plan.map_count = 2;
}

void bevel_plan(Builder& b, const doc::Bevel& bv, float light_angle, float light_altitude,
                std::span<const doc::DocumentPattern> patterns, std::array<double, 2> origin) {
    const float s = std::max(bv.size, 1.0f);
    float L, rin, rout, R, code, shading;
    switch (bv.style) {
        case doc::BevelStyle::OuterBevel:
            L = s, code = 0, rin = 0.5f + s, rout = 1.5f + s + 0.001f, R = rout, shading = 1;
            break;
        case doc::BevelStyle::InnerBevel:
        case doc::BevelStyle::StrokeEmboss:
            L = s, code = 2, rin = 0.5f + s, rout = 1.5f + s + 0.001f, R = rin, shading = 0;
            break;
        default:
            L = std::ceil(s / 2), code = 1, rin = 0.5f + L, rout = 1.5f + L + 0.001f, R = rin + rout;
            shading = bv.style == doc::BevelStyle::Emboss ? 2.0f : 3.0f;
            break;
    }
    const float sign = bv.up ? 1.0f : -1.0f;
    const float F = bv.technique == doc::BevelTechnique::Smooth ? L : R * L / ((1 + L) * 2);
    MapInput h;
    if (bv.technique == doc::BevelTechnique::Smooth) {
        h = b.blur(MapShape{}, L);
    } else {
        const std::int32_t r = field_radius(std::max({s, rin, rout}) + 1);
        b.field(2, r);
        b.field(1, r);
        MapPass p;
        p.kind = PassKind::MBevelH;
        p.a = MapField{2};
        p.b = MapField{1};
        p.c = MapShape{};
        p.p0 = {code, rin, rout, 0};
        h = b.add(std::move(p));
    }
    if (bv.contour) {
        MapPass p;
        p.kind = PassKind::MFinish;
        p.a = h;
        p.lut = std::make_shared<const std::vector<float>>(compose::effects::bevel_contour_lut(*bv.contour));
        p.p0 = {0, 0, 1, 0};
        h = b.add(std::move(p));
    }
    const float depth = sign * bv.depth * F;
    if (bv.texture) {
        const doc::DocumentPattern* pat = doc::find_pattern(patterns, bv.texture->id, bv.texture->name);
        if (pat && pat->width > 0 && pat->height > 0) {
            const float k = std::abs(bv.depth) > 0.000001f ? std::max(std::abs(F), 0.001f) : std::max(L, 1.0f);
            const std::array<double, 2> o = bv.texture->link ? origin : std::array<double, 2>{0, 0};
            MapPass p;
            p.kind = PassKind::MBevelTex;
            p.a = h;
            p.pattern = pat;
            p.p0 = {bv.texture->depth / k, bv.texture->invert ? 1.0f : 0.0f, 0, 0};
            p.p3 = {static_cast<float>(double{bv.texture->phase[0]} + o[0]),
                    static_cast<float>(double{bv.texture->phase[1]} + o[1]), 1, 0};
            const float sc = bv.texture->scale;
            p.p4 = {std::isfinite(sc) && sc > 0.001f ? 1.0f / sc : 1.0f, static_cast<float>(pat->width),
                    static_cast<float>(pat->height), 0};
            h = b.add(std::move(p));
        }
    }
    if (bv.soften >= 1) h = b.blur(h, bv.soften);
    const float a = deg(bv.use_global_light ? light_angle : bv.angle);
    const float t = deg(bv.use_global_light ? light_altitude : bv.altitude);
    const Lut gloss = contour_table(bv.gloss_contour);
    for (int part = 0; part < 2; ++part) {
        MapPass p;
        p.kind = PassKind::MBevelShade;
        p.a = h;
        p.c = MapShape{};
        p.lut = gloss;
        p.p0 = {std::cos(a) * std::cos(t), -std::sin(a) * std::cos(t), std::sin(t), std::sin(t)};
        p.p1 = {depth, shading, static_cast<float>(part), gloss ? 1.0f : 0.0f};
        p.reach = 1;
        p.target = MapTarget::Map(static_cast<std::uint8_t>(part));
        b.add(std::move(p));
    }
    b.plan.map_count = 2;
}

void hash_input(core::SipHasher13& h, const MapInput& in) {
    h.write_u8(static_cast<std::uint8_t>(in.index()));
    if (const auto* f = std::get_if<MapField>(&in)) h.write_u8(f->kind);
    if (const auto* p = std::get_if<MapPassRef>(&in)) h.write_u64(p->index);
}

std::uint64_t plan_hash(const EffectMapPlan& plan) {
    if (plan.passes.empty()) return 0;
    core::SipHasher13 h;
    for (const MapPass& p : plan.passes) {
        h.write_u8(static_cast<std::uint8_t>(p.kind));
        hash_input(h, p.a);
        hash_input(h, p.b);
        hash_input(h, p.c);
        h.write_i32(p.reach);
        h.write_bool(p.target.temp);
        h.write_u8(p.target.slot);
        h.write_u64(p.lut ? p.lut->size() : 0);
        if (p.lut)
            for (float v : *p.lut) h.write_f32(v);
        for (const Vec4* v : {&p.p0, &p.p1, &p.p3, &p.p4})
            for (float x : *v) h.write_f32(x);
        h.write_bool(p.pattern != nullptr);
        if (p.pattern) {
            h.write_str(p.pattern->name);
            h.write_str(p.pattern->id);
            h.write_u32(p.pattern->width);
            h.write_u32(p.pattern->height);
            for (const auto& [key, tile] : p.pattern->surface.tiles) h.write_u64(tile->serial);
        }
    }
    h.write_u32(plan.map_count);
    for (const FieldRequest& f : plan.fields) {
        h.write_u8(f.kind);
        h.write_i32(f.radius);
    }
    return h.finish() | 1u;
}

std::int32_t sat_add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, INT32_MIN, INT32_MAX));
}

}  // namespace

EffectMapPlan plan_effect_maps(const doc::Effect& effect, float light_angle, float light_altitude, bool vector_flag,
                               std::span<const doc::DocumentPattern> patterns, std::array<double, 2> pattern_origin) {
    Builder b;
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, doc::DropShadow>) shadow_plan(b, e.shadow, false, light_angle);
            else if constexpr (std::is_same_v<T, doc::InnerShadow>) shadow_plan(b, e.shadow, true, light_angle);
            else if constexpr (std::is_same_v<T, doc::OuterGlow>) glow_plan(b, e.glow, false);
            else if constexpr (std::is_same_v<T, doc::InnerGlow>) glow_plan(b, e.glow, true);
            else if constexpr (std::is_same_v<T, doc::Stroke>) stroke_plan(b, e.stroke, vector_flag);
            else if constexpr (std::is_same_v<T, doc::Satin>) satin_plan(b, e);
            else if constexpr (std::is_same_v<T, doc::BevelEmboss>)
                bevel_plan(b, e.bevel, light_angle, light_altitude, patterns, pattern_origin);
        },
        effect);
    b.plan.hash = plan_hash(b.plan);
    return std::move(b.plan);
}

std::map<std::uint8_t, std::int32_t> max_reach_by_kind(std::span<const EffectMapPlan> plans) {
    std::map<std::uint8_t, std::int32_t> out;
    for (const EffectMapPlan& p : plans)
        for (const FieldRequest& f : p.fields) {
            auto [it, fresh] = out.try_emplace(f.kind, std::max(0, f.radius));
            if (!fresh) it->second = std::max(it->second, f.radius);
        }
    return out;
}

std::vector<std::int32_t> chain_reach(std::span<const MapPass> passes,
                                      const std::map<std::uint8_t, std::int32_t>& field_reach) {
    std::vector<std::int32_t> reach(passes.size(), 0);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        std::int32_t in = 0;
        for (const MapInput* input : {&passes[i].a, &passes[i].b, &passes[i].c}) {
            std::int32_t r = 0;
            if (const auto* f = std::get_if<MapField>(input)) {
                const auto it = field_reach.find(f->kind);
                r = sat_add(it == field_reach.end() ? 0 : it->second, 3);
            } else if (const auto* p = std::get_if<MapPassRef>(input)) {
                r = p->index < i ? reach[p->index] : 0;
            }
            in = std::max(in, r);
        }
        reach[i] = sat_add(in, passes[i].reach);
    }
    return reach;
}

std::int32_t effect_reach(const doc::Document& document, const doc::Layer& layer) {
    bool vector_flag = false;
    if (const auto* shape = layer.content_as<doc::ShapeContent>()) {
        const bool thin = !shape->stroke || shape->stroke->width <= 0 || shape->stroke->align == doc::StrokeAlign::Inside;
        const bool outline = shape->fill && thin && shape->path.has_knots() && !shape->path.inverted;
        vector_flag = !outline;
    }
    std::vector<EffectMapPlan> plans;
    for (const doc::Effect& e : layer.effects.items) {
        if (!doc::effect_enabled(e)) continue;
        EffectMapPlan p = plan_effect_maps(e, document.global_light.angle, document.global_light.altitude, vector_flag,
                                           document.patterns, {0, 0});
        if (!p.passes.empty()) plans.push_back(std::move(p));
    }
    if (plans.empty()) return 2;
    const auto kinds = max_reach_by_kind(plans);
    std::int32_t best = 0;
    for (const EffectMapPlan& p : plans) {
        const auto reach = chain_reach(p.passes, kinds);
        for (std::size_t i = 0; i < reach.size(); ++i)
            if (!p.passes[i].target.temp) best = std::max(best, reach[i]);
    }
    return sat_add(best, 2);
}

std::uint64_t effect_maps_bytes(std::span<const MapTextureSize> textures, std::size_t shape_values) {
    std::uint64_t total = 0;
    for (const MapTextureSize& t : textures) {
        std::uint64_t texel = 4;
        switch (t.format) {
            case MapTextureFormat::Rgba32Float: texel = 16; break;
            case MapTextureFormat::Rgba16Float: texel = 8; break;
            case MapTextureFormat::R16Float: texel = 2; break;
            default: texel = 4; break;
        }
        total += static_cast<std::uint64_t>(std::max(t.width, 0)) * static_cast<std::uint64_t>(std::max(t.height, 0)) *
                 texel;
    }
    return total + 4u * shape_values;
}

}  // namespace lf::gpu
