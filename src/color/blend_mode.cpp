#include "color/blend_mode.h"

namespace lf::color {

namespace {
constexpr std::string_view kDisplayNames[kBlendModeCount] = {
    "Pass Through", "Normal",       "Dissolve",    "Darken",       "Multiply",   "Color Burn", "Linear Burn",
    "Darker Color", "Lighten",      "Screen",      "Color Dodge",  "Linear Dodge (Add)",       "Lighter Color",
    "Overlay",      "Soft Light",   "Hard Light",  "Vivid Light",  "Linear Light", "Pin Light", "Hard Mix",
    "Difference",   "Exclusion",    "Subtract",    "Divide",       "Hue",        "Saturation", "Color",
    "Luminosity"};
}  // namespace

std::string_view display_name(BlendMode mode) {
    const auto i = static_cast<std::size_t>(mode);
    return i < kBlendModeCount ? kDisplayNames[i] : std::string_view{};
}

}  // namespace lf::color
