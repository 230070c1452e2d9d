#include "compose/fx_bevel.h"

#include <algorithm>
#include <cmath>

#include "compose/fx_distance.h"
#include "compose/fx_kernel.h"
#include "compose/fx_ops.h"

namespace lf::compose::effects {

namespace {

inline float clampf(float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }
inline float min1(float v) { return v < 1.0f ? v : 1.0f; }
constexpr float kDegToRad = 0.017453292f;

}  // namespace

Map bevel_chisel_h(const Map& shape, BevelRegion region, float rin, float rout) {
    const bool need_in = region != BevelRegion::Outer;
    const bool need_out = region != BevelRegion::Inner;
    const Map din = need_in ? inside_distance(shape, false) : Map{};
    const Map dout = need_out ? outside_distance_refined(shape) : Map{};
    const float ri = std::max(rin, 0.001f), ro = std::max(rout, 0.001f);
    Map h(shape.width, shape.height);
    for (std::size_t i = 0; i < h.values.size(); ++i) {
        const float a = shape.values[i];
        const bool partial = a > INSIDE_EPS && a < OPAQUE_THRESHOLD;
        const float di = need_in ? (partial ? a - 0.5f : din.values[i]) : 0.0f;
        const float dq = need_out ? (partial ? 0.5f - a : dout.values[i]) : 0.0f;
        switch (region) {
            case BevelRegion::Both:
                h.values[i] = di > 0.0f ? (ro + std::min(di, ri)) / (ri + ro) : (ro - std::min(dq, ro)) / (ri + ro);
                break;
            case BevelRegion::Outer: h.values[i] = std::max(1.0f - dq / ro, 0.0f); break;
            default: h.values[i] = std::min(di / ri, 1.0f); break;
        }
    }
    return h;
}

float gloss(float k, float se) noexcept {
    if (k > 0.0f) return 0.5f + 0.5f * std::min(k / std::max(1.0f - se, 0.001f), 1.0f);
    return 0.5f - 0.5f * clampf(-k / std::max(se, 0.001f), 0.0f, 1.0f);
}

ShadePair shade_into(const Map& height, const Map& shape, const std::array<float, 3>& light, float se,
                     const std::optional<Lut>& gloss_table, float depth, bool two_pass, ShadeMode mode) {
    const std::size_t w = height.width, h = height.height;
    ShadePair out{Map(w, h), Map(w, h)};
    if (w == 0 || h == 0) return out;
    const auto H = [&](std::int64_t x, std::int64_t y) {
        x = std::clamp<std::int64_t>(x, 0, static_cast<std::int64_t>(w) - 1);
        y = std::clamp<std::int64_t>(y, 0, static_cast<std::int64_t>(h) - 1);
        return height.values[static_cast<std::size_t>(x) + w * static_cast<std::size_t>(y)];
    };
    for (std::size_t yy = 0; yy < h; ++yy)
        for (std::size_t xx = 0; xx < w; ++xx) {
            const auto x = static_cast<std::int64_t>(xx), y = static_cast<std::int64_t>(yy);
            const float gx = (H(x + 1, y) - H(x - 1, y)) * 0.5f * depth;
            const float gy = (H(x, y + 1) - H(x, y - 1)) * 0.5f * depth;
            const float shade = (-gx * light[0] - gy * light[1] + light[2]) / std::sqrt(gx * gx + gy * gy + 1.0f);
            float s = gloss(shade - se, se);
            if (gloss_table) s = lut_lookup(*gloss_table, s);
            const float a = shape.at(xx, yy);
            float weight;
            if (mode == ShadeMode::Inside) {
                weight = a;
            } else {
                bool raised = H(x, y) > BEVEL_H_EPS;
                if (!raised && two_pass)
                    raised = H(x + 1, y) > BEVEL_H_EPS || H(x - 1, y) > BEVEL_H_EPS || H(x, y + 1) > BEVEL_H_EPS ||
                             H(x, y - 1) > BEVEL_H_EPS;
                weight = a < OPAQUE_THRESHOLD && raised ? 1.0f : 0.0f;
            }
            out.highlight.at(xx, yy) = std::max(2.0f * s - 1.0f, 0.0f) * weight;
            out.shadow.at(xx, yy) = std::max(1.0f - 2.0f * s, 0.0f) * weight;
        }
    return out;
}

Map combine_bevel_passes(const Map& shape, const Map& inner, const Map& outer) {
    Map out(shape.width, shape.height);
    const std::size_t n = std::min({shape.values.size(), inner.values.size(), outer.values.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const float a = shape.values[i];
        out.values[i] = (1.0f - min1(a)) * outer.values[i] + (a > INSIDE_EPS ? inner.values[i] : 0.0f);
    }
    return out;
}

BevelMaps bevel_maps(const Map& shape, const doc::Bevel& bevel, float global_angle, float global_altitude,
                     const TexturePlacement& placement, const PatternSource& patterns) {
    using S = doc::BevelStyle;
    const bool two_pass = bevel.style == S::Emboss || bevel.style == S::PillowEmboss;
    float d = bevel.size > 1.0f ? bevel.size : 1.0f;  // NaN counts as 1
    if (two_pass) d = std::ceil(d * 0.5f);
    const float rin = 0.5f + d;
    const float rout = 1.5f + d + 0.001f;
    const float sigma = bevel.up ? 1.0f : -1.0f;

    BevelMaps out;
    float t;
    switch (bevel.style) {
        case S::OuterBevel:
            out.region = BevelRegion::Outer;
            t = rout;
            break;
        case S::Emboss:
        case S::PillowEmboss:
            out.region = BevelRegion::Both;
            t = rin + rout;
            break;
        default:
            out.region = BevelRegion::Inner;
            t = rin;
            break;
    }
    const bool smooth = bevel.technique == doc::BevelTechnique::Smooth;
    const float slope = smooth ? d : d * t / (2.0f * (1.0f + d));

    Map height = shape;
    if (smooth) blur(height, d);
    else height = bevel_chisel_h(shape, out.region, rin, rout);

    if (bevel.contour) apply_contour_in_place(height, bevel_contour_lut(*bevel.contour));

    if (bevel.texture && patterns) {
        const doc::BevelTexture& tex = *bevel.texture;
        if (const PatternSampler* pattern = patterns(tex.id, tex.name)) {
            const float e = std::fabs(bevel.depth) > 1e-6f ? std::max(slope, 0.001f) : std::max(d, 1.0f);
            const float k = tex.depth / e;
            double ox = tex.phase[0], oy = tex.phase[1];
            if (tex.link) {
                ox += placement.pattern_origin[0];
                oy += placement.pattern_origin[1];
            }
            const double inv = std::isfinite(tex.scale) && tex.scale > 0.001f ? 1.0 / tex.scale : 1.0;
            for (std::size_t row = 0; row < height.height; ++row)
                for (std::size_t col = 0; col < height.width; ++col) {
                    const double X = static_cast<double>(placement.x0) + static_cast<double>(col);
                    const double Y = static_cast<double>(placement.y0) + static_cast<double>(row);
                    const Pixel p = pattern->sample((X - ox) * inv, (Y - oy) * inv);
                    float l = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) * p[3];
                    if (tex.invert) l = 1.0f - l;
                    height.at(col, row) += k * l;
                }
        }
    }

    if (bevel.soften >= 1.0f) blur(height, bevel.soften);

    const float angle = (bevel.use_global_light ? global_angle : bevel.angle) * kDegToRad;
    const float altitude = (bevel.use_global_light ? global_altitude : bevel.altitude) * kDegToRad;
    const std::array<float, 3> light{std::cos(angle) * std::cos(altitude), -std::sin(angle) * std::cos(altitude),
                                     std::sin(altitude)};
    const float se = std::sin(altitude);

    std::optional<Lut> gloss_table;
    if (const auto* c = std::get_if<doc::CustomContour>(&bevel.gloss_contour)) gloss_table = build_curve_lut(c->points);

    const float c = sigma * slope * bevel.depth;
    if (!two_pass) {
        const ShadeMode mode = bevel.style == S::OuterBevel ? ShadeMode::Outside : ShadeMode::Inside;
        ShadePair p = shade_into(height, shape, light, se, gloss_table, c, false, mode);
        out.highlight = std::move(p.highlight);
        out.shadow = std::move(p.shadow);
        return out;
    }
    const ShadePair inner = shade_into(height, shape, light, se, gloss_table, c, true, ShadeMode::Inside);
    const float outer_c = bevel.style == S::PillowEmboss ? -c : c;
    const ShadePair outer = shade_into(height, shape, light, se, gloss_table, outer_c, true, ShadeMode::Outside);
    out.highlight = combine_bevel_passes(shape, inner.highlight, outer.highlight);
    out.shadow = combine_bevel_passes(shape, inner.shadow, outer.shadow);
    return out;
}

}  // namespace lf::compose::effects
