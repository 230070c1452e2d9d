#include "compose/psblend.h"

#include <atomic>
#include <cmath>

#include "color/convert.h"

namespace lf::compose::psblend {

namespace {

thread_local bool t_lab_flag = false;
std::atomic<float> g_text_gamma{kDefaultTextGamma};

// min/max that ignore a NaN operand.
inline float fmin_(float a, float b) noexcept { return (b < a || a != a) ? b : a; }
inline float fmax_(float a, float b) noexcept { return (b > a || a != a) ? b : a; }
inline float clamp01(float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

inline float color_burn(float cb, float cs) noexcept {
    if (cb >= 0.9999f) return 1.0f;
    if (cs <= 0.0f) return 0.0f;
    return 1.0f - fmin_((1.0f - cb) / cs, 1.0f);
}

inline float color_dodge(float cb, float cs) noexcept {
    if (cb <= 0.0001f) return 0.0f;
    if (cs >= 1.0f) return 1.0f;
    return fmin_(cb / (1.0f - cs), 1.0f);
}

inline float vivid_light(float cb, float cs) noexcept {
    if (cs <= 0.5f) {
        if (cs <= 0.0f) return 0.0f;
        return 1.0f - fmin_((1.0f - cb) / (2.0f * cs), 1.0f);
    }
    if (cs >= 1.0f) return 1.0f;
    return fmin_(cb / (2.0f * (1.0f - cs)), 1.0f);
}

inline float hard_mix(float cb, float cs) noexcept {
    float v;
    if (cs <= 0.5f) {
        if (cb >= 0.9999f) v = 1.0f;
        else if (cs <= 0.0f) v = 0.0f;
        else v = 1.0f - fmin_((1.0f - cb) / (2.0f * cs), 1.0f);
    } else {
        if (cb <= 0.0001f) v = 0.0f;
        else if (cs >= 1.0f) v = 1.0f;
        else v = fmin_(cb / (2.0f * (1.0f - cs)), 1.0f);
    }
    return v >= 0.499999f ? 1.0f : 0.0f;
}

// sRGB-linear of max(x, 0), raised to 1 / g.
inline float gamma_encode(float x, float inv_g) noexcept {
    return std::pow(color::srgb_decode(fmax_(x, 0.0f)), inv_g);
}

}  // namespace

bool lab_flag() noexcept { return t_lab_flag; }

LabFlagScope::LabFlagScope(bool on) noexcept : previous_(t_lab_flag) { t_lab_flag = on; }
LabFlagScope::~LabFlagScope() { t_lab_flag = previous_; }

float text_gamma() noexcept { return g_text_gamma.load(std::memory_order_relaxed); }

void set_text_gamma(float gamma) noexcept {
    const float g = std::isfinite(gamma) ? (gamma < 1.0f ? 1.0f : (gamma > 2.2f ? 2.2f : gamma)) : kDefaultTextGamma;
    g_text_gamma.store(g, std::memory_order_relaxed);
}

float blend_channel(BlendMode mode, float cb, float cs) noexcept {
    switch (mode) {
        case BlendMode::Darken: return fmin_(cb, cs);
        case BlendMode::Multiply: return cb * cs;
        case BlendMode::ColorBurn: return color_burn(cb, cs);
        case BlendMode::LinearBurn: return fmax_(cb + cs - 1.0f, 0.0f);
        case BlendMode::Lighten: return fmax_(cb, cs);
        case BlendMode::Screen: return cb + cs - cb * cs;
        case BlendMode::ColorDodge: return color_dodge(cb, cs);
        case BlendMode::LinearDodge: return fmin_(cb + cs, 1.0f);
        case BlendMode::Overlay:
            if (cb <= 0.5f) return 2.0f * cb * cs;
            return cs + (2.0f * cb - 1.0f) - (2.0f * cb - 1.0f) * cs;
        case BlendMode::SoftLight:
            if (cs <= 0.5f) return 2.0f * cb * cs + cb * cb * (1.0f - 2.0f * cs);
            return 2.0f * cb * (1.0f - cs) + std::sqrt(fmax_(cb, 0.0f)) * (2.0f * cs - 1.0f);
        case BlendMode::HardLight: {
            if (cs <= 0.5f) return 2.0f * cb * cs;
            const float s = 2.0f * cs - 1.0f;
            return cb + s - cb * s;
        }
        case BlendMode::VividLight: return vivid_light(cb, cs);
        case BlendMode::LinearLight: {
            const float v = cb + 2.0f * cs - 1.0f;
            return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        }
        case BlendMode::PinLight:
            if (cs <= 0.5f) return fmin_(cb, 2.0f * cs);
            return fmax_(cb, 2.0f * cs - 1.0f);
        case BlendMode::HardMix: return hard_mix(cb, cs);
        case BlendMode::Difference: return std::fabs(cb - cs);
        case BlendMode::Exclusion: return cb + cs - 2.0f * cb * cs;
        case BlendMode::Subtract: return fmax_(cb - cs, 0.0f);
        case BlendMode::Divide:
            if (cs <= 0.0f) return cb <= 0.0f ? 0.0f : 1.0f;
            return fmin_(cb / cs, 1.0f);
        default: return cs;
    }
}

Rgb blend_rgb(BlendMode mode, const Rgb& cb, const Rgb& cs) noexcept {
    switch (mode) {
        case BlendMode::ColorBurn:
            return {color_burn(cb[0], cs[0]), color_burn(cb[1], cs[1]), color_burn(cb[2], cs[2])};
        case BlendMode::ColorDodge:
            return {color_dodge(cb[0], cs[0]), color_dodge(cb[1], cs[1]), color_dodge(cb[2], cs[2])};
        case BlendMode::VividLight:
            return {vivid_light(cb[0], cs[0]), vivid_light(cb[1], cs[1]), vivid_light(cb[2], cs[2])};
        case BlendMode::HardMix: return {hard_mix(cb[0], cs[0]), hard_mix(cb[1], cs[1]), hard_mix(cb[2], cs[2])};
        default: return color::blend_rgb(mode, cb, cs);
    }
}

Pixel composite(BlendMode mode, const Pixel& b, const Pixel& s, float opacity) noexcept {
    const float as = s[3] * opacity;
    if (as <= 0.0f) return b;
    const float ab = b[3];
    const float ao = as + (1.0f - as) * ab;
    const bool lab = t_lab_flag;
    if (mode == BlendMode::Normal) {
        if (lab && ab > 0.0f && ao > 0.0f) {
            const auto lb = color::srgb_to_lab(b[0], b[1], b[2]);
            const auto ls = color::srgb_to_lab(s[0], s[1], s[2]);
            const float wb = (1.0f - as) * ab / ao;
            const float ws = as / ao;
            const auto rgb = color::lab_to_srgb(lb[0] * wb + ls[0] * ws, lb[1] * wb + ls[1] * ws,
                                                lb[2] * wb + ls[2] * ws);
            return {rgb[0], rgb[1], rgb[2], ao};
        }
        if (ao <= 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
        Pixel out;
        for (int c = 0; c < 3; ++c) out[c] = (s[c] * as + b[c] * (1.0f - as) * ab) / ao;
        out[3] = ao;
        return out;
    }
    Rgb cb{b[0], b[1], b[2]};
    Rgb cs{s[0], s[1], s[2]};
    if (lab) {
        for (int c = 0; c < 3; ++c) {
            cb[c] = clamp01(cb[c]);
            cs[c] = clamp01(cs[c]);
        }
    }
    const Rgb bl = psblend::blend_rgb(mode, cb, cs);
    if (ao <= 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    Pixel out;
    for (int c = 0; c < 3; ++c) out[c] = (ab * as * bl[c] + (1.0f - ab) * as * cs[c] + (1.0f - as) * ab * cb[c]) / ao;
    out[3] = ao;
    return out;
}

Pixel composite_gamma(BlendMode mode, const Pixel& b, const Pixel& s, float opacity, float gamma) noexcept {
    if (gamma == 1.0f) return composite(mode, b, s, opacity);
    const float as = s[3] * opacity;
    if (as <= 0.0f) return b;
    const float ab = b[3];
    const float ao = as + (1.0f - as) * ab;
    if (ao <= 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    const Rgb cb{b[0], b[1], b[2]};
    const Rgb cs{s[0], s[1], s[2]};
    const Rgb bl = psblend::blend_rgb(mode, cb, cs);
    const float inv_g = 1.0f / gamma;
    Pixel out;
    for (int c = 0; c < 3; ++c) {
        const float p = ((1.0f - as) * ab * gamma_encode(cb[c], inv_g) + (1.0f - ab) * as * gamma_encode(cs[c], inv_g) +
                         as * ab * gamma_encode(bl[c], inv_g)) /
                        ao;
        out[c] = color::srgb_encode(std::pow(fmax_(p, 0.0f), gamma));
    }
    out[3] = ao;
    return out;
}

}  // namespace lf::compose::psblend
