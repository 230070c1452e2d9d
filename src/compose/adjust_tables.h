#pragma once
// Tone tables of the adjustments: 4096-entry one-dimensional lookups built
// once from an adjustment's parameters, then read per pixel with one
// interpolation rule. The GPU compositor uploads the same tables as rows of
// its lookup texture, so both compositors map pixels identically; the effect
// contours use the curve table too.
//
// Every builder is a pure function of its arguments and never fails: values
// out of range are clamped and values that are not finite take the neutral
// value.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "color/pixel_format.h"
#include "doc/adjustment.h"

namespace lf::compose {

// Entry i holds the value for the input i / (n - 1); the tables built here
// have kLutSize entries.
using Lut = std::vector<float>;
inline constexpr std::size_t kLutSize = 4096;

// t = clamp(v, 0, 1) (n - 1), i = floor(t), j = min(i + 1, n - 1), f = t - i:
// table[i] (1 - f) + table[j] f. The one lookup rule of the adjustment code.
// An empty table returns v.
float lut_lookup(std::span<const float> table, float v) noexcept;

// i / 4095 for i = 0 .. 4095.
Lut identity_lut();

// Red, green, blue and black tables of Levels and Curves. Space Rgb maps R,
// G, B (black unused); Cmyk the positive values 1 - C, 1 - M, 1 - Y, 1 - K;
// Lab L / 100, (a + 128) / 255, (b + 128) / 255 (black the identity).
struct ChannelLuts {
    Lut red, green, blue, black;
};

// The table of a curve through the points: sorted by input (stable), points
// within 1e-6 of the previous kept input dropped, the identity with fewer
// than two points, a straight line through two, the natural cubic spline
// through more (in double precision); flat beyond the end points; every entry
// clamped to 0..1.
Lut build_curve_lut(std::span<const doc::CurvePoint> points);

// The curve table followed by `table`: entry i = lut_lookup(table, curve[i]).
Lut compose_curve_lut(std::span<const doc::CurvePoint> points, std::span<const float> table);

// The Levels midtone curve t^(1/g), whose infinite slope at 0 is replaced
// for g > 1.0001 by a cubic toe on [0, K], K = 2 (2^g)^(-g/(g-1)).
float levels_gamma(float t, float g) noexcept;

// One Levels channel: input range, optional quantisation to the document's
// grid (scale 255 or 32768), gamma, output range (not clamped).
float levels_channel_eval(const doc::LevelsChannel& ch, float x, bool quantise, float scale) noexcept;

// The four tables of a Levels or Curves adjustment for a document of the
// given depth; four identity tables for any other kind.
ChannelLuts channel_luts(const doc::Adjustment& adjustment, std::optional<color::SampleType> depth);

// The tone curves of a Levels or Curves adjustment, as the Lab-document path
// of the layer stack reads them (red, green, blue for L, a, b): channel_luts.
inline ChannelLuts prepare_tone_curves(const doc::Adjustment& adjustment, std::optional<color::SampleType> depth) {
    return channel_luts(adjustment, depth);
}

// Red, green and blue tables of Color Balance (values -100..100 on the axes
// cyan-red, magenta-green, yellow-blue).
std::array<Lut, 3> color_balance_luts(const std::array<float, 3>& shadows, const std::array<float, 3>& midtones,
                                      const std::array<float, 3>& highlights, bool preserve_luminosity);

// The brightness curve (brightness -150..150) at x; brightness 0 or not
// finite returns x unchanged.
float brightness_curve(float x, float brightness) noexcept;

// The Brightness/Contrast table, legacy linear or modern curve.
Lut brightness_contrast_lut(float brightness, float contrast, bool legacy);

// A curve given by its values at 31 fixed knot positions, linear between them
// (the vibrance key curves and other preset tone curves).
inline constexpr std::array<float, 31> kToneKnots{
    0.0f,    0.1537f, 0.2639f, 0.2788f, 0.2946f, 0.3092f, 0.352f,  0.4013f, 0.5812f, 0.6238f, 0.6557f,
    0.6938f, 0.7268f, 0.76f,   0.7813f, 0.8174f, 0.8259f, 0.8575f, 0.8707f, 0.9194f, 0.9277f, 0.944f,
    0.9555f, 0.9599f, 0.9664f, 0.9788f, 0.9816f, 0.9834f, 0.9851f, 0.9879f, 1.0f};
float piecewise_linear_eval(const std::array<float, 31>& values, float x) noexcept;

}  // namespace lf::compose
