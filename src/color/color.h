#pragma once
// The document colour: a colour mode and four components holding that mode's
// normalised channel values in its pixel encoding (grey level; sRGB red, green,
// blue; CMYK ink amounts; Lab as L/100, (a+128)/255, (b+128)/255), plus alpha.
// Components beyond the mode's channels are ignored by conversions but take
// part in equality.

#include <array>
#include <cstdint>

#include "color/pixel_format.h"
#include "core/reflect.h"

namespace lf::color {

struct Color {
    ColorMode mode = ColorMode::Rgb;
    std::array<float, 4> c{0, 0, 0, 0};
    float alpha = 1;

    static constexpr Color rgb(float r, float g, float b, float a = 1) { return {ColorMode::Rgb, {r, g, b, 0}, a}; }
    static constexpr Color gray(float v, float a = 1) { return {ColorMode::Grayscale, {v, 0, 0, 0}, a}; }

    // sRGB of the colour (alpha excluded); Lab is clamped into the sRGB gamut.
    std::array<float, 3> to_srgb() const;
    // As to_srgb, but Lab colours outside the sRGB gamut keep values outside 0..1.
    std::array<float, 3> to_srgb_unclamped() const;
    // R in bits 0-7, G 8-15, B 16-23, A 24-31 (bytes R, G, B, A in memory).
    std::uint32_t to_rgba8() const;

    constexpr bool operator==(const Color&) const = default;
};
LF_REFLECT(Color, mode, c, alpha)

}  // namespace lf::color
