#include "compose/blend_span.h"

#include <algorithm>
#include <type_traits>

#include <immintrin.h>

#include "compose/psblend.h"

namespace lf::compose {

namespace {

using color::BlendMode;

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

}  // namespace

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

void blend_span_for_test(BlendMode mode, Pixel* dst, const Pixel* src, std::size_t n, float opacity, bool wide) {
    if (wide || !with_span_mode(mode, [&](auto m) { blend_span<decltype(m)::value>(dst, src, n, opacity); }))
        blend_span_any(mode, dst, src, n, opacity);
}

}  // namespace lf::compose
