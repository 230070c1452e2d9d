#pragma once
// Sample blending of Apply Image and Calculations: two single channels (or a
// channel with a layer's channels) combined sample by sample.

#include <cstdint>

#include "color/blend_mode.h"

namespace lf::ops {

enum class CalcKind : std::uint8_t { Blend, Add, Subtract };

struct CalcBlending {
    CalcKind kind = CalcKind::Blend;
    color::BlendMode mode = color::BlendMode::Multiply;
    // Divisor of add and subtract, 1..2.
    float scale = 1;
    // Added after add and subtract, -1..1 (the params give levels -255..255).
    float offset = 0;
    bool operator==(const CalcBlending&) const = default;
};

// a is the base sample, b the blend sample; the result is clamped to 0..1.
// Modes without a one-channel meaning (the colour and component modes,
// Dissolve, pass-through) blend as Normal.
float calc_blend_sample(const CalcBlending& blending, float a, float b);

}  // namespace lf::ops
