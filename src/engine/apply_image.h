#pragma once
// Sample blending of Apply Image and Calculations: two single channels (or a
// channel with a layer's channels) combined sample by sample.

#include "color/blend_mode.h"
#include "engine/command.h"

namespace lf::engine {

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

// `blending` (default "multiply"), `scale` and `offset`; "unsupported
// blending `{}`" for unknown names and the modes without a one-channel meaning.
std::expected<CalcBlending, CommandError> parse_calc_blending(std::string_view cmd, const Json& params);
// a is the base sample, b the blend sample; the result is clamped to 0..1.
float calc_blend_sample(const CalcBlending& blending, float a, float b);

}  // namespace lf::engine
