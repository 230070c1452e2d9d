#pragma once
// The ink plate a compositing thread is rendering. CMYK documents composite
// gradients, patterns and effects once for the C, M, Y plate and once for the
// K plate; while a plate is being rendered the colour code (gradient stops,
// pattern samples) yields plate values instead of sRGB:
//
//   0  none    sRGB composite colours
//   1  C M Y   (1 - C, 1 - M, 1 - Y) of the colour's CMYK
//   2  K       (1 - K, 1 - K, 1 - K)
//
// Per thread, 0 on every new thread; set only through PlateModeScope, which
// restores the previous value, so a pool thread never carries a plate into
// other work.

#include <array>
#include <cstdint>

namespace lf::compose {

std::uint8_t plate_mode() noexcept;

class PlateModeScope {
public:
    explicit PlateModeScope(std::uint8_t plate) noexcept;
    ~PlateModeScope();
    PlateModeScope(const PlateModeScope&) = delete;
    PlateModeScope& operator=(const PlateModeScope&) = delete;

private:
    std::uint8_t previous_;
};

// An sRGB colour as the calling thread's plate shows it: unchanged on plate
// 0, the inverted inks of its CMYK (srgb_to_cmyk) on plates 1 and 2.
std::array<float, 3> srgb_on_plate(const std::array<float, 3>& rgb);

}  // namespace lf::compose
