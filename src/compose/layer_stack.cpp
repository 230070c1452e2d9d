#include "compose/layer_stack.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <immintrin.h>

#include "color/blend.h"
#include "compose/adjustment_layer.h"
#include "compose/effects_pass.h"
#include "compose/extents.h"
#include "compose/group.h"
#include "compose/knockout.h"
#include "compose/layer_values.h"
#include "compose/psblend.h"
#include "compose/shape_raster.h"
#include "core/panic.h"

namespace lf::compose {

namespace {

using color::BlendMode;

float layer_gamma(const doc::Layer& layer) {
    return layer.content_as<doc::TextContent>() ? psblend::text_gamma() : 1.0f;
}

std::vector<float> alphas_of(const RgbaF32Buffer& b) {
    std::vector<float> a(b.pixels.size());
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = b.pixels[i][3];
    return a;
}

void round_to_depth(RgbaF32Buffer& acc, color::SampleType depth) {
    if (acc.pixels.empty() || depth == color::SampleType::F32) return;
    const float s = depth == color::SampleType::U8 ? 255.0f : 32768.0f;
    for (Pixel& p : acc.pixels)
        for (float& v : p) v = std::floor(v * s + 0.5f) / s;
}

// The rectangle the effects are placed against: a shape's pixel-floored path
// bounds, else the layer's render bounds on the canvas.
geom::Rect effects_placement(const doc::Layer& layer, const CompositeCtx& ctx) {
    if (const auto* s = layer.content_as<doc::ShapeContent>())
        if (const auto b = floored_path_bounds(s->path); b && !b->is_empty()) return *b;
    return render_bounds(layer, ctx.canvas);
}

bool is_shape(const doc::Layer& layer) { return layer.content_as<doc::ShapeContent>() != nullptr; }

// Excluded channels and Blend If around a layer's blending (of a base layer
// onto the accumulator, or of a clipped layer into its base).
template <class Blend>
void with_channel_rules(const doc::Layer& layer, RgbaF32Buffer& acc, const CompositeCtx& ctx, Blend&& blend) {
    const auto weights = channel_weights(layer, ctx.mode);
    const bool blend_if = blend_if_active(layer, ctx.mode);
    std::optional<RgbaF32Buffer> before;
    if (weights || blend_if) before = acc;
    blend();
    if (weights) {
        const auto& w = *weights;
        for (std::size_t i = 0; i < acc.pixels.size(); ++i) {
            Pixel& a = acc.pixels[i];
            const Pixel& b = before->pixels[i];
            for (int c = 0; c < 3; ++c) a[c] = b[c] + (a[c] - b[c]) * w[c];
        }
    }
    if (blend_if) apply_blend_if(layer, *before, acc, ctx);
}

// The pixel loop of blend_pixels for one mode, outside Lab documents: the
// arithmetic of psblend::composite written out for the compiler to keep in
// registers (the per-pixel call dominated whole composites). Bit for bit the
// same results; blend_span_matches_composite in the tests holds it to that.
template <BlendMode M>
void blend_span(Pixel* dst, const Pixel* src, std::size_t n, float opacity) {
    // The three colour channels share each multiplication, sum and division
    // as lanes of one SSE register: lane by lane the same IEEE operations in
    // the same order as the scalar formula (lane 3 is replaced by the alpha).
    for (std::size_t i = 0; i < n; ++i) {
        const Pixel& s = src[i];
        if (s[3] <= 0.0f) continue;
        const float as = s[3] * opacity;
        if (as <= 0.0f) continue;
        const Pixel b = dst[i];
        const float ab = b[3];
        const float ao = as + (1.0f - as) * ab;
        __m128 num;
        if constexpr (M == BlendMode::Normal) {
            if (ao <= 0.0f) {
                dst[i] = {0.0f, 0.0f, 0.0f, 0.0f};
                continue;
            }
            // s * as + b * (1 - as) * ab
            num = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(s.data()), _mm_set1_ps(as)),
                             _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(b.data()), _mm_set1_ps(1.0f - as)), _mm_set1_ps(ab)));
        } else {
            const Rgb cb{b[0], b[1], b[2]};
            const Rgb cs{s[0], s[1], s[2]};
            Rgb bl;
            if constexpr (M == BlendMode::ColorBurn || M == BlendMode::ColorDodge || M == BlendMode::VividLight ||
                          M == BlendMode::HardMix)
                bl = psblend::blend_rgb(M, cb, cs);
            else
                bl = color::blend_rgb(M, cb, cs);
            if (ao <= 0.0f) {
                dst[i] = {0.0f, 0.0f, 0.0f, 0.0f};
                continue;
            }
            // ab * as * bl + (1 - ab) * as * cs + (1 - as) * ab * cb
            const __m128 vbl = _mm_setr_ps(bl[0], bl[1], bl[2], 0.0f);
            num = _mm_add_ps(
                _mm_add_ps(_mm_mul_ps(_mm_set1_ps(ab * as), vbl),
                           _mm_mul_ps(_mm_set1_ps((1.0f - ab) * as), _mm_loadu_ps(s.data()))),
                _mm_mul_ps(_mm_set1_ps((1.0f - as) * ab), _mm_loadu_ps(b.data())));
        }
        const __m128 vao = _mm_set1_ps(ao);
        const __m128 res = _mm_div_ps(num, vao);
        // (res0, res1, res2, ao), kept in registers.
        _mm_storeu_ps(dst[i].data(), _mm_shuffle_ps(res, _mm_unpackhi_ps(res, vao), _MM_SHUFFLE(1, 0, 1, 0)));
    }
}

// ---- AVX2: two pixels per register ---------------------------------------------
// The same arithmetic as blend_span with two whole pixels in the lanes of one
// 256-bit register: every lane runs the scalar formula's IEEE operations in
// the scalar order (no fused multiply-add: the target is plain AVX2 and
// contraction is off), branches become selects of both sides' results, and
// the per-pixel scalars (source and backdrop alpha, as, ao) are broadcast
// across their pixel's four lanes. The colour of the alpha lane is computed
// and thrown away. Bit for bit the results of blend_span.

#pragma GCC push_options
#pragma GCC target("avx2")

namespace lanes {

using V = __m256;

inline V splat(float x) { return _mm256_set1_ps(x); }
inline V add(V a, V b) { return _mm256_add_ps(a, b); }
inline V sub(V a, V b) { return _mm256_sub_ps(a, b); }
inline V mul(V a, V b) { return _mm256_mul_ps(a, b); }
inline V div(V a, V b) { return _mm256_div_ps(a, b); }
// Comparisons as C++ evaluates them: false when either side is NaN.
inline V lt(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
inline V le(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
inline V gt(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
inline V ge(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
inline V is_nan(V a) { return _mm256_cmp_ps(a, a, _CMP_UNORD_Q); }
inline V either(V a, V b) { return _mm256_or_ps(a, b); }
// m ? t : f, lane by lane.
inline V pick(V m, V t, V f) { return _mm256_blendv_ps(f, t, m); }
// The blend arithmetic's min and max: a NaN first operand yields the second.
inline V fmin_(V a, V b) { return pick(either(lt(b, a), is_nan(a)), b, a); }
inline V fmax_(V a, V b) { return pick(either(gt(b, a), is_nan(a)), b, a); }

// True for the modes whose colour function is written out lane by lane below;
// the others (the non-separable ones) compute it per pixel.
template <BlendMode M>
constexpr bool kSeparable = M != BlendMode::DarkerColor && M != BlendMode::LighterColor && M != BlendMode::Hue &&
                            M != BlendMode::Saturation && M != BlendMode::Color && M != BlendMode::Luminosity;

// psblend::blend_rgb of a separable mode, per lane (backdrop b, source s).
template <BlendMode M>
inline V blend(V b, V s) {
    using enum BlendMode;
    const V zero = _mm256_setzero_ps(), one = splat(1.0f), two = splat(2.0f), half = splat(0.5f);
    if constexpr (M == Darken) {
        return fmin_(b, s);
    } else if constexpr (M == Multiply) {
        return mul(b, s);
    } else if constexpr (M == ColorBurn) {  // with the compositor's edge
        const V r = sub(one, fmin_(div(sub(one, b), s), one));
        return pick(ge(b, splat(0.9999f)), one, pick(le(s, zero), zero, r));
    } else if constexpr (M == LinearBurn) {
        return fmax_(add(add(b, s), splat(-1.0f)), zero);
    } else if constexpr (M == Lighten) {
        return fmax_(b, s);
    } else if constexpr (M == Screen) {
        return sub(add(b, s), mul(b, s));
    } else if constexpr (M == ColorDodge) {  // with the compositor's edge
        const V r = fmin_(div(b, sub(one, s)), one);
        return pick(le(b, splat(0.0001f)), zero, pick(ge(s, one), one, r));
    } else if constexpr (M == LinearDodge) {
        return fmin_(add(b, s), one);
    } else if constexpr (M == Overlay) {
        const V t = sub(mul(two, b), one);
        return pick(le(b, half), mul(b, mul(two, s)), sub(add(s, t), mul(t, s)));
    } else if constexpr (M == SoftLight) {
        const V lo = add(mul(sub(one, mul(two, s)), mul(b, b)), mul(mul(two, b), s));
        const V hi = add(mul(sub(mul(two, s), one), _mm256_sqrt_ps(fmax_(b, zero))), mul(mul(two, b), sub(one, s)));
        return pick(le(s, half), lo, hi);
    } else if constexpr (M == HardLight) {
        const V t = sub(mul(two, s), one);
        return pick(le(s, half), mul(mul(two, b), s), sub(add(b, t), mul(t, b)));
    } else if constexpr (M == VividLight) {  // the compositor's, without edges
        const V lo = pick(le(s, zero), zero, sub(one, fmin_(div(sub(one, b), mul(two, s)), one)));
        const V hi = pick(ge(s, one), one, fmin_(div(b, mul(two, sub(one, s))), one));
        return pick(le(s, half), lo, hi);
    } else if constexpr (M == LinearLight) {
        const V v = sub(add(b, mul(two, s)), one);
        return pick(lt(v, zero), zero, pick(gt(v, one), one, v));
    } else if constexpr (M == PinLight) {
        return pick(le(s, half), fmin_(b, mul(two, s)), fmax_(b, sub(mul(two, s), one)));
    } else if constexpr (M == HardMix) {  // the compositor's, with both edges
        const V lo = pick(ge(b, splat(0.9999f)), one,
                          pick(le(s, zero), zero, sub(one, fmin_(div(sub(one, b), mul(two, s)), one))));
        const V hi = pick(le(b, splat(0.0001f)), zero,
                          pick(ge(s, one), one, fmin_(div(b, mul(two, sub(one, s))), one)));
        return pick(ge(pick(le(s, half), lo, hi), splat(0.499999f)), one, zero);
    } else if constexpr (M == Difference) {
        return _mm256_andnot_ps(splat(-0.0f), sub(b, s));
    } else if constexpr (M == Exclusion) {
        return sub(add(b, s), mul(mul(two, b), s));
    } else if constexpr (M == Subtract) {
        return fmax_(sub(b, s), zero);
    } else if constexpr (M == Divide) {
        const V edge = pick(either(gt(b, zero), is_nan(b)), one, zero);
        return pick(le(s, zero), edge, fmin_(div(b, s), one));
    } else {
        static_assert(M == Normal, "mode without a lane form");
        return s;
    }
}

// Where span<M> reads its source pixels: straight-alpha f32 pixels, or the
// bytes of an 8-bit RGBA tile row, each sample becoming v / 255 exactly as
// the surface reads it (in doubles: v x (1 / 255) rounds to the same float
// as v / 255 for every byte, and keeps the divider free for the blend).
struct PixelSource {
    const Pixel* p;
    V load2(std::size_t i) const { return _mm256_loadu_ps(p[i].data()); }
    Pixel at(std::size_t i) const { return p[i]; }
};

struct Rgba8Source {
    const std::uint8_t* p;
    V load2(std::size_t i) const {
        const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4 * i)));
        const __m256d k = _mm256_set1_pd(1.0 / 255.0);
        const __m128 lo = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(v)), k));
        const __m128 hi = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)), k));
        return _mm256_set_m128(hi, lo);
    }
    Pixel at(std::size_t i) const {
        const std::uint8_t* q = p + 4 * i;
        return {static_cast<float>(q[0]) / 255.0f, static_cast<float>(q[1]) / 255.0f,
                static_cast<float>(q[2]) / 255.0f, static_cast<float>(q[3]) / 255.0f};
    }
};

template <BlendMode M, class Source>
void span(Pixel* dst, Source src, std::size_t n, float opacity) {
    const V op = splat(opacity), one = splat(1.0f), zero = _mm256_setzero_ps();
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const V s = src.load2(i);
        const V b = _mm256_loadu_ps(dst[i].data());
        const V sa = _mm256_permute_ps(s, 0xFF);
        const V as = mul(sa, op);
        const V skip = either(le(sa, zero), le(as, zero));
        if (_mm256_movemask_ps(skip) == 0xFF) continue;
        const V ab = _mm256_permute_ps(b, 0xFF);
        const V ias = sub(one, as);
        const V ao = add(as, mul(ias, ab));
        V num;
        if constexpr (M == BlendMode::Normal) {
            // s * as + b * (1 - as) * ab
            num = add(mul(s, as), mul(mul(b, ias), ab));
        } else {
            V bl;
            if constexpr (kSeparable<M>) {
                bl = blend<M>(b, s);
            } else {
                alignas(32) float cs[8];
                _mm256_store_ps(cs, s);
                const Rgb b0 = color::blend_rgb(M, {dst[i][0], dst[i][1], dst[i][2]}, {cs[0], cs[1], cs[2]});
                const Rgb b1 = color::blend_rgb(M, {dst[i + 1][0], dst[i + 1][1], dst[i + 1][2]}, {cs[4], cs[5], cs[6]});
                bl = _mm256_setr_ps(b0[0], b0[1], b0[2], 0.0f, b1[0], b1[1], b1[2], 0.0f);
            }
            // ab * as * bl + (1 - ab) * as * cs + (1 - as) * ab * cb
            num = add(add(mul(mul(ab, as), bl), mul(mul(sub(one, ab), as), s)), mul(mul(ias, ab), b));
        }
        V res = _mm256_blend_ps(div(num, ao), ao, 0x88);
        res = _mm256_andnot_ps(le(ao, zero), res);
        _mm256_storeu_ps(dst[i].data(), pick(skip, b, res));
    }
    if (i < n) {
        const Pixel last = src.at(i);
        blend_span<M>(dst + i, &last, 1, opacity);
    }
}

}  // namespace lanes

#pragma GCC pop_options

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

// Calls fn with std::integral_constant<BlendMode, M> for the modes that have
// span loops; false for the others.
template <class Fn>
bool with_span_mode(BlendMode mode, Fn&& fn) {
    switch (mode) {
#define LF_SPAN(M)                                                  \
    case BlendMode::M:                                              \
        fn(std::integral_constant<BlendMode, BlendMode::M>{}); \
        return true;
        LF_SPAN(Normal)
        LF_SPAN(Darken)
        LF_SPAN(Multiply)
        LF_SPAN(ColorBurn)
        LF_SPAN(LinearBurn)
        LF_SPAN(DarkerColor)
        LF_SPAN(Lighten)
        LF_SPAN(Screen)
        LF_SPAN(ColorDodge)
        LF_SPAN(LinearDodge)
        LF_SPAN(LighterColor)
        LF_SPAN(Overlay)
        LF_SPAN(SoftLight)
        LF_SPAN(HardLight)
        LF_SPAN(VividLight)
        LF_SPAN(LinearLight)
        LF_SPAN(PinLight)
        LF_SPAN(HardMix)
        LF_SPAN(Difference)
        LF_SPAN(Exclusion)
        LF_SPAN(Subtract)
        LF_SPAN(Divide)
        LF_SPAN(Hue)
        LF_SPAN(Saturation)
        LF_SPAN(Color)
        LF_SPAN(Luminosity)
#undef LF_SPAN
        default: return false;
    }
}

// psblend::composite of each source pixel over its destination pixel at
// `opacity`, sources of alpha <= 0 skipped (outside Lab documents).
void blend_span_any(BlendMode mode, Pixel* dst, const Pixel* src, std::size_t n, float opacity) {
    const bool done = with_span_mode(mode, [&](auto m) {
        if (has_avx2())
            lanes::span<decltype(m)::value>(dst, lanes::PixelSource{src}, n, opacity);
        else
            blend_span<decltype(m)::value>(dst, src, n, opacity);
    });
    if (!done)
        for (std::size_t i = 0; i < n; ++i)
            if (!(src[i][3] <= 0.0f)) dst[i] = psblend::composite(mode, dst[i], src[i], opacity);
}

// The same with the source read from 8-bit RGBA bytes (4 per pixel).
void blend_span_rgba8(BlendMode mode, Pixel* dst, const std::uint8_t* src, std::size_t n, float opacity) {
    if (has_avx2() && with_span_mode(mode, [&](auto m) {
            lanes::span<decltype(m)::value>(dst, lanes::Rgba8Source{src}, n, opacity);
        }))
        return;
    constexpr std::size_t kStep = 256;
    Pixel row[kStep];
    for (std::size_t i = 0; i < n; i += kStep) {
        const std::size_t k = std::min(kStep, n - i);
        for (std::size_t j = 0; j < k; ++j)
            for (int c = 0; c < 4; ++c) row[j][c] = static_cast<float>(src[4 * (i + j) + c]) / 255.0f;
        blend_span_any(mode, dst + i, row, k, opacity);
    }
}

}  // namespace

// The span kernels on their own, for the tests that hold them to
// psblend::composite: the widest the processor runs, or the 4-lane loops.
void blend_span_for_test(BlendMode mode, Pixel* dst, const Pixel* src, std::size_t n, float opacity, bool wide) {
    if (wide || !with_span_mode(mode, [&](auto m) { blend_span<decltype(m)::value>(dst, src, n, opacity); }))
        blend_span_any(mode, dst, src, n, opacity);
}

Pixel mix(const Pixel& p, const Pixel& q, float t) {
    const float a = t * q[3];
    const float b = (1.0f - t) * p[3];
    const float s = a + b;
    if (!(s > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {(q[0] * a + p[0] * b) / s, (q[1] * a + p[1] * b) / s, (q[2] * a + p[2] * b) / s, s};
}

namespace {

// Pixels first .. first + n of `rect` (row-major) blended as blend_pixels does.
void blend_pixels_at(const geom::Rect& rect, std::size_t first, Pixel* dst, const Pixel* src, std::size_t n,
                     BlendMode mode, float opacity, float gamma) {
    if (mode == BlendMode::PassThrough) mode = BlendMode::Normal;
    if (mode == BlendMode::Dissolve) {
        const std::int64_t w = rect.x1 > rect.x0 ? std::int64_t{rect.x1} - rect.x0 : 1;
        for (std::size_t i = 0; i < n; ++i) {
            Pixel s = src[i];
            if (s[3] <= 0.0f) continue;
            const auto k = static_cast<std::int64_t>(first + i);
            const auto x = static_cast<std::int32_t>(rect.x0 + k % w);
            const auto y = static_cast<std::int32_t>(rect.y0 + k / w);
            s[3] = psblend::dissolve_unit(x, y) < s[3] * opacity ? 1.0f : 0.0f;
            dst[i] = psblend::blend_pixel(dst[i], BlendMode::Normal, s, 1.0f);
        }
        return;
    }
    if (gamma == 1.0f) {
        if (psblend::lab_flag()) {
            for (std::size_t i = 0; i < n; ++i)
                if (!(src[i][3] <= 0.0f)) dst[i] = psblend::composite(mode, dst[i], src[i], opacity);
        } else {
            blend_span_any(mode, dst, src, n, opacity);
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!(src[i][3] <= 0.0f)) dst[i] = psblend::composite_gamma(mode, dst[i], src[i], opacity, gamma);
}

// The surface a layer's pixels are read from when nothing else shapes them:
// a raster layer's own, the cached raster of text, shape and smart objects.
const raster::Surface* plain_surface(const doc::Layer& layer) {
    if (const auto* r = layer.content_as<doc::RasterContent>()) return &r->surface;
    if (const auto* t = layer.content_as<doc::TextContent>()) return t->cache ? &*t->cache : nullptr;
    if (const auto* sh = layer.content_as<doc::ShapeContent>()) return sh->cache ? &*sh->cache : nullptr;
    if (const auto* m = layer.content_as<doc::SmartContent>()) return m->cache ? &*m->cache : nullptr;
    return nullptr;
}

// One layer of the ordinary path of an unmasked surface layer without clipped
// layers or knockout (blend_layer's last case): its pixels are read and
// blended one row at a time, so no tile-sized copy of the layer is made.
struct RowLayer {
    const raster::Surface* surface;
    BlendMode mode;
    float opacity;
    float gamma;
};

// How composite_layer handles a visible layer with its clipping run (the
// siblings first .. end) when all it does is blend_layer's last case: none when it does more; a
// layer without a surface when it paints nothing in `rect` (no excluded
// channels or Blend If around it either, and no adjustment rounding after).
std::optional<RowLayer> row_layer(const doc::Layer& layer, const doc::LayerList& siblings, std::size_t first,
                                  std::size_t end, const geom::Rect& rect, const CompositeCtx& ctx) {
    if (layer.is_adjustment()) return std::nullopt;
    if (const auto* g = layer.content_as<doc::GroupContent>(); g && g->artboard) return std::nullopt;
    if (channel_weights(layer, ctx.mode) || blend_if_active(layer, ctx.mode)) return std::nullopt;
    if (is_empty_in(layer, rect)) return RowLayer{nullptr, layer.blend, 0.0f, 1.0f};
    if (layer.knockout != doc::Knockout::None || layer.mask || layer.vector_mask || has_enabled_effects(layer))
        return std::nullopt;
    for (std::size_t j = first; j < end; ++j)
        if (siblings[j].visible) return std::nullopt;
    const raster::Surface* surface = plain_surface(layer);
    if (!surface) return std::nullopt;
    return RowLayer{surface, layer.blend, layer.opacity * layer.fill_opacity, layer_gamma(layer)};
}

// The layers bottom to top over the accumulator, row by row: each row of the
// accumulator takes every layer in turn while it is in cache. Every pixel sees
// the same blends in the same order as blending the layers one after another,
// and reading a layer's row gives the same pixels as reading the whole
// rectangle. 8-bit RGBA surfaces are blended straight from their tiles' bytes.
void blend_rows(std::span<const RowLayer> layers, RgbaF32Buffer& acc) {
    const geom::Rect& r = acc.rect;
    if (r.is_empty() || layers.empty()) return;
    const auto w = static_cast<std::size_t>(r.width());
    const bool lab = psblend::lab_flag();

    // Per layer: read directly, and what pixels without a tile read as.
    struct Plan {
        bool direct;
        Pixel fill;
    };
    // A direct layer's tile for each tile column of the current tile row
    // (null: no tile there).
    thread_local std::vector<Plan> plans;
    thread_local std::vector<const std::uint8_t*> tiles;
    thread_local std::vector<Pixel> row;
    if (row.size() < w) row.resize(w);
    plans.clear();
    for (const RowLayer& l : layers) {
        const bool direct = l.surface->format == color::kRgba8 && l.gamma == 1.0f && !lab &&
                            l.mode != BlendMode::Dissolve && l.mode != BlendMode::PassThrough;
        Pixel fill{};
        if (direct) fill = raster::pixel_to_srgb_unclamped(l.surface->format, l.surface->default_pixel_f32());
        plans.push_back({direct, fill});
    }
    const std::int32_t tx0 = r.x0 >> 8, tx1 = (r.x1 - 1) >> 8;
    const auto columns = static_cast<std::size_t>(tx1 - tx0 + 1);
    tiles.resize(layers.size() * columns);

    for (std::int64_t band = r.y0; band < r.y1;) {
        const auto y0 = static_cast<std::int32_t>(band);
        const std::int32_t ty = y0 >> 8;
        const auto y1 = static_cast<std::int32_t>(std::min<std::int64_t>(r.y1, (std::int64_t{ty} + 1) * 256));
        band = y1;
        for (std::size_t l = 0; l < layers.size(); ++l) {
            if (!plans[l].direct) continue;
            const raster::Surface& s = *layers[l].surface;
            for (std::size_t c = 0; c < columns; ++c) {
                const auto it = s.tiles.find({static_cast<std::int32_t>(tx0 + static_cast<std::int32_t>(c)), ty});
                const raster::Tile* t = it == s.tiles.end() ? nullptr : it->second.get();
                // A damaged tile goes the surface's own way, which reports it.
                if (t && t->bytes.size() != s.tile_byte_size()) plans[l].direct = false;
                tiles[l * columns + c] = t ? t->bytes.data() : nullptr;
            }
        }
        for (std::int32_t y = y0; y < y1; ++y) {
            const std::size_t first = static_cast<std::size_t>(y - r.y0) * w;
            Pixel* dst = acc.pixels.data() + first;
            for (std::size_t l = 0; l < layers.size(); ++l) {
                const RowLayer& L = layers[l];
                if (!plans[l].direct) {
                    L.surface->read_rgba_f32({r.x0, y, r.x1, y + 1}, std::span<Pixel>(row.data(), w),
                                             raster::pixel_to_srgb_unclamped);
                    blend_pixels_at(r, first, dst, row.data(), w, L.mode, L.opacity, L.gamma);
                    continue;
                }
                for (std::size_t c = 0; c < columns; ++c) {
                    const std::int32_t tile_x = (tx0 + static_cast<std::int32_t>(c)) * 256;
                    const std::int32_t xa = std::max(r.x0, tile_x);
                    const std::int32_t xb = static_cast<std::int32_t>(std::min<std::int64_t>(r.x1, std::int64_t{tile_x} + 256));
                    const auto n = static_cast<std::size_t>(xb - xa);
                    Pixel* d = dst + (xa - r.x0);
                    if (const std::uint8_t* t = tiles[l * columns + c]) {
                        blend_span_rgba8(L.mode, d, t + (static_cast<std::size_t>(y & 255) * 256 + (xa & 255)) * 4, n,
                                         L.opacity);
                    } else if (!(plans[l].fill[3] <= 0.0f)) {
                        std::fill_n(row.data(), n, plans[l].fill);
                        blend_span_any(L.mode, d, row.data(), n, L.opacity);
                    }
                }
            }
        }
    }
}

}  // namespace

void blend_pixels(RgbaF32Buffer& buffer, std::span<const Pixel> src, BlendMode mode, float opacity, float gamma) {
    const std::size_t n = buffer.pixels.size();
    if (src.size() < n) panic("source pixels do not cover the buffer");
    blend_pixels_at(buffer.rect, 0, buffer.pixels.data(), src.data(), n, mode, opacity, gamma);
}

void composite_layers(const doc::LayerList& layers, RgbaF32Buffer& acc, const CompositeCtx& ctx) {
    const std::size_t n = layers.size();
    std::vector<const doc::Layer*> run;
    // Consecutive layers that only blend their surface rows, not yet blended:
    // they go over the accumulator together, a row at a time.
    std::vector<RowLayer> rows;
    std::size_t i = 0;
    while (i < n) {
        const doc::Layer& base = layers[i];
        std::size_t end = i + 1;
        if (!base.clipped)
            while (end < n && layers[end].clipped) ++end;
        if (!base.visible) {
            i = end;
            continue;
        }
        if (const auto r = row_layer(base, layers, i + 1, end, acc.rect, ctx)) {
            if (r->surface) rows.push_back(*r);
            i = end;
            continue;
        }
        blend_rows(rows, acc);
        rows.clear();
        run.clear();
        for (std::size_t j = i + 1; j < end; ++j) run.push_back(&layers[j]);
        composite_layer(base, run, acc, ctx);
        if (base.is_adjustment()) round_to_depth(acc, ctx.depth);
        i = end;
    }
    blend_rows(rows, acc);
}

void composite_layer(const doc::Layer& layer, std::span<const doc::Layer* const> run, RgbaF32Buffer& acc,
                     const CompositeCtx& ctx) {
    with_channel_rules(layer, acc, ctx, [&] {
        const auto* g = layer.content_as<doc::GroupContent>();
        if (g && g->artboard)
            composite_artboard(layer, run, acc, ctx);
        else
            blend_layer(layer, run, acc, ctx);
    });
}

void blend_layer(const doc::Layer& layer, std::span<const doc::Layer* const> run, RgbaF32Buffer& acc,
                 const CompositeCtx& ctx) {
    if (is_empty_in(layer, acc.rect)) return;
    const float opacity = layer.opacity;
    const float fill = layer.fill_opacity;
    const float k = opacity * fill;
    const std::vector<const doc::Layer*> V = visible_of(run);
    const bool effects = has_enabled_effects(layer);

    // Pass-through group.
    if (fill >= 1.0f && layer.is_group() && layer.blend == BlendMode::PassThrough && !effects) {
        blend_pass_through_group(layer, V, acc, ctx);
        return;
    }
    // Adjustment layer.
    if (const auto* a = layer.content_as<doc::AdjustmentContent>()) {
        blend_adjustment_layer(layer, a->adjustment, V, acc, ctx);
        return;
    }
    // Masks applied after the effects.
    if (const auto copy = without_effect_hiding_masks(layer)) {
        std::vector<float> M(acc.pixels.size(), 1.0f);
        if (layer.mask_hides_effects && layer.mask && layer.mask->enabled) {
            std::vector<float> v;
            layer.mask->values_in(acc.rect, v);
            for (std::size_t i = 0; i < M.size() && i < v.size(); ++i) M[i] *= v[i];
        }
        if (layer.vector_mask_hides_effects && layer.vector_mask && layer.vector_mask->enabled) {
            std::vector<float> c(M.size());
            mask_coverage_cached(ctx, *layer.vector_mask, acc.rect, c);
            for (std::size_t i = 0; i < M.size(); ++i) M[i] *= c[i];
        }
        const RgbaF32Buffer before = acc;
        blend_layer(*copy, run, acc, ctx);
        for (std::size_t i = 0; i < acc.pixels.size(); ++i)
            acc.pixels[i] = mix(before.pixels[i], acc.pixels[i], std::clamp(M[i], 0.0f, 1.0f));
        return;
    }
    // Layer effects.
    if (effects) {
        std::optional<ShapeStrokeContent> split;
        if (is_shape(layer)) split = shape_stroke_content(layer, acc.rect, ctx);
        std::optional<RgbaF32Buffer> pixels;
        if (split)
            pixels = std::move(split->fill);
        else
            pixels = render_layer_content(layer, acc.rect, ctx);
        if (!pixels) return;
        bool merged = false;
        if (!V.empty() && fill >= 1.0f && layer.blend_clipped) {
            for (const doc::Layer* c : V) blend_clipped_layer(*c, *pixels, ctx);
            merged = true;
        }
        const EffectsEntryPtr entry = EffectsCache::render(layer, ctx);
        ShapeStrokeInput stroke;
        if (split) {
            stroke.stroke = &split->stroke;
            if (split->mask) stroke.mask = *split->mask;
        }
        composite_with_effects(layer, *pixels, acc, entry.get(), effects_placement(layer, ctx), ctx.canvas,
                               ctx.patterns, stroke);
        if (!V.empty() && !merged)
            blend_clipped_layers_separately(V, acc, alphas_of(*pixels), opacity, ctx);
        return;
    }
    // Shape whose stroke lies above its clipped layers.
    if (!V.empty() && is_shape(layer)) {
        if (auto split = shape_stroke_content(layer, acc.rect, ctx)) {
            RgbaF32Buffer& fp = split->fill;
            for (const doc::Layer* c : V) blend_clipped_layer(*c, fp, ctx);
            for (std::size_t i = 0; i < fp.pixels.size(); ++i)
                fp.pixels[i] = psblend::blend_pixel(fp.pixels[i], BlendMode::Normal, split->stroke.pixels[i], 1.0f);
            if (split->mask)
                for (std::size_t i = 0; i < fp.pixels.size() && i < split->mask->size(); ++i)
                    fp.pixels[i][3] *= (*split->mask)[i];
            blend_pixels(acc, fp.pixels, layer.blend, k, 1.0f);
            return;
        }
    }
    // Ordinary path.
    if (V.empty() && layer.knockout == doc::Knockout::None && !layer.mask && !layer.vector_mask)
        if (const raster::Surface* surface = plain_surface(layer)) {
            const RowLayer one{surface, layer.blend, k, layer_gamma(layer)};
            blend_rows(std::span<const RowLayer>(&one, 1), acc);
            return;
        }
    std::optional<RgbaF32Buffer> content = render_layer_content(layer, acc.rect, ctx);
    if (!content) return;
    bool separate = false;
    if (!V.empty()) {
        if (fill >= 1.0f && layer.blend_clipped) {
            for (const doc::Layer* c : V) blend_clipped_layer(*c, *content, ctx);
        } else {
            separate = true;
        }
    }
    if (layer.knockout != doc::Knockout::None) {
        const auto kind = static_cast<KnockoutKind>(static_cast<std::uint8_t>(layer.knockout));
        if (const auto B = knockout_backdrop(kind, acc.rect)) {
            for (std::size_t i = 0; i < acc.pixels.size(); ++i)
                acc.pixels[i] = mix(acc.pixels[i], B->pixels[i], std::clamp(content->pixels[i][3] * opacity, 0.0f, 1.0f));
        }
    }
    const float g = layer_gamma(layer);
    if (!separate) {
        blend_pixels(acc, content->pixels, layer.blend, k, g);
    } else if (!layer.blend_clipped) {
        const std::vector<float> A = alphas_of(*content);
        blend_pixels(acc, content->pixels, layer.blend, k, g);
        blend_clipped_layers_separately(V, acc, A, opacity, ctx);
    } else {
        const std::vector<float> A = alphas_of(*content);
        RgbaF32Buffer T = RgbaF32Buffer::transparent(acc.rect);
        blend_pixels(T, content->pixels, BlendMode::Normal, fill, g);
        blend_clipped_layers_separately(V, T, A, 1.0f, ctx);
        blend_pixels(acc, T.pixels, layer.blend, opacity, 1.0f);
    }
}

void blend_clipped_layer(const doc::Layer& layer, RgbaF32Buffer& base, const CompositeCtx& ctx) {
    with_channel_rules(layer, base, ctx, [&] {
        if (const auto* a = layer.content_as<doc::AdjustmentContent>()) {
            adjust_clipped_base(layer, a->adjustment, base, ctx);
            return;
        }
        if (has_enabled_effects(layer)) {
            std::optional<ShapeStrokeContent> split;
            if (is_shape(layer)) split = shape_stroke_content(layer, base.rect, ctx);
            std::optional<RgbaF32Buffer> pixels;
            if (split)
                pixels = std::move(split->fill);
            else
                pixels = render_layer_content(layer, base.rect, ctx);
            if (!pixels) return;
            RgbaF32Buffer opaque = base;
            for (Pixel& p : opaque.pixels) p[3] = 1.0f;
            const EffectsEntryPtr entry = EffectsCache::render(layer, ctx);
            ShapeStrokeInput stroke;
            if (split) {
                stroke.stroke = &split->stroke;
                if (split->mask) stroke.mask = *split->mask;
            }
            composite_with_effects(layer, *pixels, opaque, entry.get(), effects_placement(layer, ctx), ctx.canvas,
                                   ctx.patterns, stroke);
            for (std::size_t i = 0; i < base.pixels.size(); ++i)
                if (base.pixels[i][3] > 0.0f)
                    for (int c = 0; c < 3; ++c) base.pixels[i][c] = opaque.pixels[i][c];
            return;
        }
        // A layer that paints nothing here leaves every base colour as it is.
        if (is_empty_in(layer, base.rect)) return;
        const std::optional<RgbaF32Buffer> content = render_layer_content(layer, base.rect, ctx);
        if (!content) return;
        BlendMode mode = layer.blend == BlendMode::PassThrough ? BlendMode::Normal : layer.blend;
        const float o = layer.opacity * layer.fill_opacity;
        const float g = layer_gamma(layer);
        for (std::size_t i = 0; i < base.pixels.size(); ++i) {
            Pixel& b = base.pixels[i];
            if (!(b[3] > 0.0f)) continue;
            const Pixel r = psblend::blend_pixel_gamma({b[0], b[1], b[2], 1.0f}, mode, content->pixels[i], o, g);
            b[0] = r[0];
            b[1] = r[1];
            b[2] = r[2];
        }
    });
}

void blend_clipped_layers_separately(std::span<const doc::Layer* const> layers, RgbaF32Buffer& acc,
                                     std::span<const float> base_alpha, float factor, const CompositeCtx& ctx) {
    for (const doc::Layer* l : layers) {
        const RgbaF32Buffer before = acc;
        composite_layer(*l, {}, acc, ctx);
        for (std::size_t i = 0; i < acc.pixels.size(); ++i)
            acc.pixels[i] = mix(before.pixels[i], acc.pixels[i], std::clamp(base_alpha[i] * factor, 0.0f, 1.0f));
    }
}

}  // namespace lf::compose
