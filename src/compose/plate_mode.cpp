#include "compose/plate_mode.h"

#include "color/convert.h"

namespace lf::compose {

namespace {
thread_local std::uint8_t t_plate = 0;
}

std::uint8_t plate_mode() noexcept { return t_plate; }

PlateModeScope::PlateModeScope(std::uint8_t plate) noexcept : previous_(t_plate) { t_plate = plate; }
PlateModeScope::~PlateModeScope() { t_plate = previous_; }

std::array<float, 3> srgb_on_plate(const std::array<float, 3>& rgb) {
    const std::uint8_t plate = t_plate;
    if (plate == 0) return rgb;
    const auto ink = color::srgb_to_cmyk(rgb);
    if (plate == 1) return {1.0f - ink[0], 1.0f - ink[1], 1.0f - ink[2]};
    const float k = 1.0f - ink[3];
    return {k, k, k};
}

}  // namespace lf::compose
