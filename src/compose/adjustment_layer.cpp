#include "compose/adjustment_layer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "color/convert.h"
#include "compose/adjust.h"
#include "compose/adjust_tables.h"
#include "compose/frame.h"
#include "compose/layer_stack.h"
#include "compose/layer_values.h"
#include "compose/psblend.h"

namespace lf::compose {

namespace {

using color::ColorMode;

// Curve read at x in 0..1 with linear interpolation between samples.
float read_curve(std::span<const float> curve, float v) {
    const std::size_t n = curve.size();
    if (n == 0) return v;
    const float x = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(n - 1);
    const auto i = static_cast<std::size_t>(std::floor(x));
    const float f = x - static_cast<float>(i);
    return f * curve[std::min(i + 1, n - 1)] + (1.0f - f) * curve[i];
}

float round_half_away(float v) { return std::round(v); }

void lab_gradient_map(const doc::GradientMap& map, RgbaF32Buffer& buffer) {
    std::vector<doc::GradientMapStop> stops = map.stops;
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a.location < b.location; });
    for (Pixel& p : buffer.pixels) {
        if (!(p[3] > 0.0f)) continue;
        const auto lab = color::srgb_to_lab(p[0], p[1], p[2]);
        float t = lab[0] / 100.0f;
        if (map.reverse) t = 1.0f - t;
        t = std::clamp(t, 0.0f, 1.0f);
        std::array<float, 3> c;
        if (stops.empty()) {
            c = {t, t, t};
        } else if (t <= stops.front().location) {
            c = stops.front().color;
        } else if (t > stops.back().location) {
            c = stops.back().color;
        } else {
            const auto it = std::partition_point(stops.begin(), stops.end(),
                                                 [&](const auto& s) { return s.location < t; });
            const auto& s1 = *it;
            const auto& s0 = *(it - 1);
            const float f = s1.location == s0.location ? 0.0f : (t - s0.location) / (s1.location - s0.location);
            for (int k = 0; k < 3; ++k) c[k] = s0.color[k] + (s1.color[k] - s0.color[k]) * f;
        }
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
    }
}

// The mix of an adjusted copy into `target` by mask x opacity x fill.
void mix_adjusted(const doc::Layer& layer, const RgbaF32Buffer& adjusted, RgbaF32Buffer& target,
                  const CompositeCtx& ctx) {
    const auto M = layer_mask_values(layer, target.rect, ctx);
    const float of = layer.opacity * layer.fill_opacity;
    for (std::size_t i = 0; i < target.pixels.size(); ++i) {
        const float o = M ? (*M)[i] * layer.opacity * layer.fill_opacity : of;
        if (!(o > 0.0f)) continue;
        Pixel& t = target.pixels[i];
        const Pixel& a = adjusted.pixels[i];
        const Rgb B = psblend::blend_channels(layer.blend, {t[0], t[1], t[2]}, {a[0], a[1], a[2]});
        for (int c = 0; c < 3; ++c) t[c] = t[c] + (B[c] - t[c]) * o;
    }
}

// Range weight of v for black (lo, hi) and white (lo, hi).
float range_weight(float v, const doc::BlendRange& r) {
    const float bl = r.black[0], bh = r.black[1], wl = r.white[0], wh = r.white[1];
    const float wb = bh > bl ? std::clamp((v - bl) / (bh - bl), 0.0f, 1.0f) : (v >= bl ? 1.0f : 0.0f);
    const float ww = wh > wl ? std::clamp((wh - v) / (wh - wl), 0.0f, 1.0f) : (v <= wh ? 1.0f : 0.0f);
    return wb * ww;
}

}  // namespace

void apply_adjustment_layer(const doc::Adjustment& adjustment, RgbaF32Buffer& buffer, const CompositeCtx& ctx) {
    if (ctx.mode != ColorMode::Lab) {
        apply_adjustment(adjustment, buffer, ctx.gamma, ctx.depth);
        return;
    }
    const auto* levels = std::get_if<doc::Levels>(&adjustment);
    const auto* curves = std::get_if<doc::Curves>(&adjustment);
    const bool lab_tone = (levels && levels->space == doc::ChannelSpace::Lab) ||
                          (curves && curves->space == doc::ChannelSpace::Lab);
    const bool grey_curve = std::holds_alternative<doc::BrightnessContrast>(adjustment) ||
                            std::holds_alternative<doc::Invert>(adjustment) ||
                            std::holds_alternative<doc::Posterize>(adjustment);
    const auto* threshold = std::get_if<doc::Threshold>(&adjustment);
    const auto* gmap = std::get_if<doc::GradientMap>(&adjustment);
    if (!lab_tone && !grey_curve && !threshold && !gmap) {
        for (Pixel& p : buffer.pixels)
            for (int c = 0; c < 3; ++c) p[c] = std::clamp(p[c], 0.0f, 1.0f);
        apply_adjustment(adjustment, buffer, ctx.gamma, ctx.depth);
        return;
    }
    if (gmap) {
        lab_gradient_map(*gmap, buffer);
        return;
    }
    std::vector<float> cl, ca, cb;
    float level = 0.0f;
    if (lab_tone) {
        const ChannelLuts luts = prepare_tone_curves(adjustment, ctx.depth);
        cl = luts.red;
        ca = luts.green;
        cb = luts.blue;
    } else if (grey_curve) {
        cl = adjustment_grey_curve(adjustment, ctx.gamma, ctx.depth);
        ca = cl;
        cb = cl;
    } else {
        level = round_half_away(threshold->level * 255.0f);
    }
    const float s = (std::holds_alternative<doc::Invert>(adjustment) && ctx.depth != color::SampleType::U8) ? 256.0f
                                                                                                             : 255.0f;
    for (Pixel& p : buffer.pixels) {
        if (!(p[3] > 0.0f)) continue;
        const auto lab = color::srgb_to_lab(p[0], p[1], p[2]);
        std::array<float, 3> rgb;
        if (threshold) {
            const float L = round_half_away(lab[0] / 100.0f * 255.0f) >= level ? 100.0f : 0.0f;
            rgb = color::lab_to_srgb(L, 0.0f, 0.0f);
        } else {
            const float L = read_curve(cl, lab[0] / 100.0f) * 100.0f;
            const float a = read_curve(ca, (lab[1] + 128.0f) / s) * s - 128.0f;
            const float b = read_curve(cb, (lab[2] + 128.0f) / s) * s - 128.0f;
            rgb = color::lab_to_srgb(L, a, b);
        }
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
    }
}

void blend_adjustment_layer(const doc::Layer& layer, const doc::Adjustment& adjustment,
                            std::span<const doc::Layer* const> V, RgbaF32Buffer& acc, const CompositeCtx& ctx) {
    RgbaF32Buffer A = acc;
    apply_adjustment_layer(adjustment, A, ctx);
    for (const doc::Layer* c : V) blend_clipped_layer(*c, A, ctx);
    mix_adjusted(layer, A, acc, ctx);
}

void adjust_clipped_base(const doc::Layer& layer, const doc::Adjustment& adjustment, RgbaF32Buffer& base,
                         const CompositeCtx& ctx) {
    RgbaF32Buffer A = base;
    apply_adjustment_layer(adjustment, A, ctx);
    mix_adjusted(layer, A, base, ctx);
}

std::optional<std::array<float, 3>> channel_weights(const doc::Layer& layer, ColorMode mode) {
    const std::uint32_t bits = layer.excluded_channels;
    if (bits == 0) return std::nullopt;
    if (mode == ColorMode::Grayscale || mode == ColorMode::Duotone) {
        if (bits & 1u) return std::array<float, 3>{0.0f, 0.0f, 0.0f};
        return std::nullopt;
    }
    if (mode == ColorMode::Rgb) {
        const std::array<float, 3> w{(bits & 1u) ? 0.0f : 1.0f, (bits & 2u) ? 0.0f : 1.0f, (bits & 4u) ? 0.0f : 1.0f};
        if (w[0] == 1.0f && w[1] == 1.0f && w[2] == 1.0f) return std::nullopt;
        return w;
    }
    return std::nullopt;
}

bool blend_if_active(const doc::Layer& layer, ColorMode mode) {
    if (mode != ColorMode::Grayscale && mode != ColorMode::Rgb && mode != ColorMode::Duotone) return false;
    return !layer.blend_if.is_default();
}

void apply_blend_if(const doc::Layer& layer, const RgbaF32Buffer& before, RgbaF32Buffer& after,
                    const CompositeCtx& ctx) {
    std::optional<RgbaF32Buffer> own;
    if (!layer.is_adjustment()) own = render_layer_content(layer, after.rect, ctx);
    const bool rgb_doc = ctx.mode == ColorMode::Rgb;
    std::array<doc::BlendIfEntry, 4> e;
    for (std::size_t c = 0; c < 4; ++c) e[c] = layer.blend_if.channel(c);
    for (std::size_t i = 0; i < after.pixels.size(); ++i) {
        Pixel& A = after.pixels[i];
        const Pixel& Bf = before.pixels[i];
        const Pixel* self = nullptr;
        if (layer.is_adjustment()) self = &A;
        else if (own && own->pixels[i][3] > 0.0f) self = &own->pixels[i];
        const Pixel* under = Bf[3] > 0.0f ? &Bf : nullptr;
        float m = 1.0f;
        if (rgb_doc) {
            for (int side = 0; side < 2 && m > 0.0f; ++side) {
                const Pixel* p = side == 0 ? self : under;
                if (!p) continue;
                const float vr = std::clamp((*p)[0], 0.0f, 1.0f) * 255.0f;
                const float vg = std::clamp((*p)[1], 0.0f, 1.0f) * 255.0f;
                const float vb = std::clamp((*p)[2], 0.0f, 1.0f) * 255.0f;
                const float gray = 0.114f * vb + 0.587f * vg + 0.299f * vr;
                const auto range = [&](std::size_t c) -> const doc::BlendRange& {
                    return side == 0 ? e[c].this_layer : e[c].underlying;
                };
                m = m * range_weight(gray, range(0)) * range_weight(vr, range(1)) * range_weight(vg, range(2)) *
                    range_weight(vb, range(3));
                if (m <= 0.0f) m = 0.0f;
            }
        } else {
            if (!self && !under) continue;
            for (int side = 0; side < 2; ++side) {
                const Pixel* p = side == 0 ? self : under;
                if (!p) continue;
                const float v = std::clamp((*p)[0], 0.0f, 1.0f) * 255.0f;
                const auto& r0 = side == 0 ? e[0].this_layer : e[0].underlying;
                const auto& r1 = side == 0 ? e[1].this_layer : e[1].underlying;
                m *= range_weight(v, r0) * range_weight(v, r1);
            }
        }
        if (m >= 1.0f) continue;
        const float I = A[3], E = Bf[3];
        const float alpha = (I - E) * m + E;
        if (alpha > 0.0f) {
            Pixel out;
            for (int c = 0; c < 3; ++c)
                out[c] = std::clamp(((A[c] * I - Bf[c] * E) * m + Bf[c] * E) / alpha, 0.0f, 1.0f);
            out[3] = alpha;
            A = out;
        } else {
            A = {0.0f, 0.0f, 0.0f, 0.0f};
        }
    }
}

}  // namespace lf::compose
