#pragma once
// Internal to the adjustment code: the transfer to linear light and the pixel
// loops of the kinds that live in their own files.

#include <cmath>
#include <optional>

#include "color/convert.h"
#include "color/pixel_format.h"
#include "compose/rgba_buffer.h"
#include "doc/adjustment.h"

namespace lf::compose::adjust_detail {

// min/max that ignore a NaN operand; clamp that lets a NaN through.
inline float fmin_(float a, float b) noexcept { return (b < a || a != a) ? b : a; }
inline float fmax_(float a, float b) noexcept { return (b > a || a != a) ? b : a; }
inline float clampf(float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) noexcept { return clampf(v, 0.0f, 1.0f); }
inline float finite_or(float v, float fallback) noexcept { return std::isfinite(v) ? v : fallback; }

// Linear light: a power law when a gamma is given, else the sRGB curve.
struct Transfer {
    std::optional<float> power;

    float decode(float v) const noexcept {
        v = fmax_(v, 0.0f);
        return power ? std::pow(v, *power) : color::srgb_decode(v);
    }
    float encode(float v) const noexcept {
        v = fmax_(v, 0.0f);
        return power ? std::pow(v, 1.0f / *power) : color::srgb_encode(v);
    }
};

// Calls fn(pixel, index) for every pixel whose alpha is above 0.
template <class Fn>
void for_each_visible(RgbaF32Buffer& buffer, Fn&& fn) {
    const std::size_t n = buffer.pixels.size();
    for (std::size_t i = 0; i < n; ++i) {
        Pixel& p = buffer.pixels[i];
        if (!(p[3] > 0.0f)) continue;
        fn(p, i);
    }
}

void apply_hue_saturation(const doc::HueSaturation& a, RgbaF32Buffer& buffer, std::optional<color::SampleType> depth);
void apply_vibrance(const doc::Vibrance& a, RgbaF32Buffer& buffer, const Transfer& transfer);
void apply_black_white(const doc::BlackWhite& a, RgbaF32Buffer& buffer);
void apply_photo_filter(const doc::PhotoFilter& a, RgbaF32Buffer& buffer, const Transfer& transfer,
                        std::optional<color::SampleType> depth);
void apply_channel_mixer(const doc::ChannelMixer& a, RgbaF32Buffer& buffer);
void apply_selective_color(const doc::SelectiveColor& a, RgbaF32Buffer& buffer);
void apply_gradient_map(const doc::GradientMap& a, RgbaF32Buffer& buffer);
void apply_color_lookup(const doc::ColorLookup& a, RgbaF32Buffer& buffer);

}  // namespace lf::compose::adjust_detail
