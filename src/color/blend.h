#pragma once
// Colour arithmetic of the layer blend modes: backdrop and source colours (sRGB
// encoded f32 triples) in, blended colour out, before any opacity, coverage or
// alpha compositing, which callers do themselves. Nothing here clamps its
// inputs; only the formulas that say so clamp their results, so F32 values
// outside 0..1 pass through.
//
// Everything is inline and allocation-free: these run once per pixel in the
// compositing and painting loops. The GPU kernels use the same mode numbers and
// the same formulas.

#include <array>
#include <cmath>

#include "color/blend_mode.h"

namespace lf::color {

using Rgb = std::array<float, 3>;

namespace blend_detail {

// min/max where a NaN operand yields the other operand.
inline float fmin_(float a, float b) noexcept { return (b < a || a != a) ? b : a; }
inline float fmax_(float a, float b) noexcept { return (b > a || a != a) ? b : a; }
// Clamp that lets a NaN through.
inline float clamp_(float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

template <BlendMode M>
inline float channel(float b, float s) noexcept {
    using enum BlendMode;
    if constexpr (M == Darken) {
        return fmin_(b, s);
    } else if constexpr (M == Multiply) {
        return b * s;
    } else if constexpr (M == ColorBurn) {
        if (b >= 1.0f) return 1.0f;
        if (s <= 0.0f) return 0.0f;
        return 1.0f - fmin_((1.0f - b) / s, 1.0f);
    } else if constexpr (M == LinearBurn) {
        return fmax_((b + s) + -1.0f, 0.0f);
    } else if constexpr (M == Lighten) {
        return fmax_(b, s);
    } else if constexpr (M == Screen) {
        return (b + s) - b * s;
    } else if constexpr (M == ColorDodge) {
        if (b <= 0.0f) return 0.0f;
        if (s >= 1.0f) return 1.0f;
        return fmin_(b / (1.0f - s), 1.0f);
    } else if constexpr (M == LinearDodge) {
        return fmin_(b + s, 1.0f);
    } else if constexpr (M == Overlay) {
        if (b <= 0.5f) return b * (2.0f * s);
        const float t = 2.0f * b - 1.0f;
        return (s + t) - t * s;
    } else if constexpr (M == SoftLight) {
        if (s <= 0.5f) return (1.0f - 2.0f * s) * (b * b) + (2.0f * b) * s;
        return (2.0f * s - 1.0f) * std::sqrt(fmax_(b, 0.0f)) + (2.0f * b) * (1.0f - s);
    } else if constexpr (M == HardLight) {
        if (s <= 0.5f) return (2.0f * b) * s;
        const float t = 2.0f * s - 1.0f;
        return (b + t) - t * b;
    } else if constexpr (M == VividLight) {
        if (s <= 0.0f) return 0.0f;
        if (s >= 1.0f) return 1.0f;
        if (s <= 0.5f) {
            if (b >= 1.0f) return 1.0f;
            return 1.0f - fmin_((1.0f - b) / (2.0f * s), 1.0f);
        }
        if (b <= 0.0f) return 0.0f;
        const float d = (s - 0.5f) * 2.0f;
        if (d >= 1.0f) return 1.0f;
        return fmin_(b / (1.0f - d), 1.0f);
    } else if constexpr (M == LinearLight) {
        return clamp_((b + 2.0f * s) - 1.0f, 0.0f, 1.0f);
    } else if constexpr (M == PinLight) {
        if (s <= 0.5f) return fmin_(b, 2.0f * s);
        return fmax_(b, 2.0f * s - 1.0f);
    } else if constexpr (M == HardMix) {
        float v;
        if (s <= 0.5f) {
            if (b >= 0.9999f) v = 1.0f;
            else if (s <= 0.0f) v = 0.0f;
            else v = 1.0f - fmin_((1.0f - b) / (2.0f * s), 1.0f);
        } else {
            if (b <= 0.0001f) v = 0.0f;
            else if (s >= 1.0f) v = 1.0f;
            else v = fmin_(b / ((1.0f - s) * 2.0f), 1.0f);
        }
        return v >= 0.499999f ? 1.0f : 0.0f;
    } else if constexpr (M == Difference) {
        return std::fabs(b - s);
    } else if constexpr (M == Exclusion) {
        return (b + s) - (2.0f * b) * s;
    } else if constexpr (M == Subtract) {
        return fmax_(b - s, 0.0f);
    } else if constexpr (M == Divide) {
        if (s <= 0.0f) return (b > 0.0f || b != b) ? 1.0f : 0.0f;
        return fmin_(b / s, 1.0f);
    } else {
        return s;
    }
}

}  // namespace blend_detail

// Luminosity with the weights 0.3, 0.59, 0.11 (not the grey weights).
inline float lum(Rgb c) noexcept { return (0.3f * c[0] + 0.59f * c[1]) + 0.11f * c[2]; }

inline float sat(Rgb c) noexcept {
    using namespace blend_detail;
    return fmax_(fmax_(c[0], c[1]), c[2]) - fmin_(fmin_(c[0], c[1]), c[2]);
}

// Brings a colour back into 0..1 along the line through grey of its luminosity.
inline Rgb clip_color(Rgb c) noexcept {
    using namespace blend_detail;
    const float l = lum(c);
    const float n = fmin_(fmin_(c[0], c[1]), c[2]);
    const float x = fmax_(fmax_(c[0], c[1]), c[2]);
    constexpr float kTiny = 1e-12f;
    if (n < 0.0f) {
        if (std::fabs(l - n) < kTiny) {
            c = {l, l, l};
        } else {
            for (float& v : c) v = l + (v - l) * l / (l - n);
        }
    }
    if (x > 1.0f) {
        if (std::fabs(x - l) < kTiny) {
            c = {l, l, l};
        } else {
            for (float& v : c) v = l + (v - l) * (1.0f - l) / (x - l);
        }
    }
    return c;
}

inline Rgb set_lum(Rgb c, float l) noexcept {
    const float d = l - lum(c);
    return clip_color({c[0] + d, c[1] + d, c[2] + d});
}

inline Rgb set_sat(Rgb c, float s) noexcept {
    int hi = 0, lo = 0;
    for (int i = 1; i < 3; ++i) {
        if (c[i] > c[hi]) hi = i;
        if (c[i] < c[lo]) lo = i;
    }
    if (hi == lo || !(c[hi] > c[lo])) return {0.0f, 0.0f, 0.0f};
    const int mid = 3 - hi - lo;
    Rgb out;
    out[mid] = (c[mid] - c[lo]) * s / (c[hi] - c[lo]);
    out[hi] = s;
    out[lo] = 0.0f;
    return out;
}

// Calls X(Mode) for each separable mode (one function of two channels).
#define LF_SEPARABLE_BLEND_MODES(X) \
    X(Darken) \
    X(Multiply) \
    X(ColorBurn) \
    X(LinearBurn) \
    X(Lighten) \
    X(Screen) \
    X(ColorDodge) \
    X(LinearDodge) \
    X(Overlay) \
    X(SoftLight) \
    X(HardLight) \
    X(VividLight) \
    X(LinearLight) \
    X(PinLight) \
    X(HardMix) \
    X(Difference) \
    X(Exclusion) \
    X(Subtract) \
    X(Divide)

// The separable blend function of one channel (b backdrop, s source); the
// source for modes that are not separable.
inline float blend_channel(BlendMode mode, float b, float s) noexcept {
    using namespace blend_detail;
    switch (mode) {
#define LF_BLEND_CASE(M) \
    case BlendMode::M: return channel<BlendMode::M>(b, s);
        LF_SEPARABLE_BLEND_MODES(LF_BLEND_CASE)
#undef LF_BLEND_CASE
        default: return s;
    }
}

// The blended colour of one pixel for any mode.
inline Rgb blend_rgb(BlendMode mode, Rgb cb, Rgb cs) noexcept {
    using namespace blend_detail;
    switch (mode) {
#define LF_BLEND_CASE(M)                                                                          \
    case BlendMode::M:                                                                            \
        return {channel<BlendMode::M>(cb[0], cs[0]), channel<BlendMode::M>(cb[1], cs[1]), \
                channel<BlendMode::M>(cb[2], cs[2])};
        LF_SEPARABLE_BLEND_MODES(LF_BLEND_CASE)
#undef LF_BLEND_CASE
        case BlendMode::DarkerColor: return lum(cb) > lum(cs) ? cs : cb;
        case BlendMode::LighterColor: return lum(cb) < lum(cs) ? cs : cb;
        case BlendMode::Hue: return set_lum(set_sat(cs, sat(cb)), lum(cb));
        case BlendMode::Saturation: return set_lum(set_sat(cb, sat(cs)), lum(cb));
        case BlendMode::Color: return set_lum(cs, lum(cb));
        case BlendMode::Luminosity: return set_lum(cb, lum(cs));
        case BlendMode::PassThrough:
        case BlendMode::Normal:
        case BlendMode::Dissolve: return cs;
    }
    return cs;
}

}  // namespace lf::color
