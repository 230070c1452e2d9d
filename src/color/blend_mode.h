#pragma once
// The 28 layer blend modes. The numbering is shared by the CPU arithmetic, the
// GPU kernels and every stored form (which writes the names).

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/reflect.h"

namespace lf::color {

enum class BlendMode : std::uint8_t {
    PassThrough = 0,
    Normal,
    Dissolve,
    Darken,
    Multiply,
    ColorBurn,
    LinearBurn,
    DarkerColor,
    Lighten,
    Screen,
    ColorDodge,
    LinearDodge,
    LighterColor,
    Overlay,
    SoftLight,
    HardLight,
    VividLight,
    LinearLight,
    PinLight,
    HardMix,
    Difference,
    Exclusion,
    Subtract,
    Divide,
    Hue,
    Saturation,
    Color,
    Luminosity,
};
LF_ENUM(BlendMode, PassThrough, Normal, Dissolve, Darken, Multiply, ColorBurn, LinearBurn, DarkerColor, Lighten,
        Screen, ColorDodge, LinearDodge, LighterColor, Overlay, SoftLight, HardLight, VividLight, LinearLight,
        PinLight, HardMix, Difference, Exclusion, Subtract, Divide, Hue, Saturation, Color, Luminosity)

inline constexpr std::size_t kBlendModeCount = 28;

// English display name: "Pass Through", ..., "Linear Dodge (Add)", ..., "Luminosity".
std::string_view display_name(BlendMode mode);

}  // namespace lf::color
