#include "color/color.h"

#include "color/convert.h"

namespace lf::color {

namespace {
inline std::array<float, 3> lab_components(const std::array<float, 4>& c) {
    return {c[0] * 100.0f, c[1] * 255.0f - 128.0f, c[2] * 255.0f - 128.0f};
}
}  // namespace

std::array<float, 3> Color::to_srgb() const {
    switch (mode) {
        case ColorMode::Bitmap:
        case ColorMode::Grayscale:
        case ColorMode::Duotone: return {c[0], c[0], c[0]};
        case ColorMode::Indexed:
        case ColorMode::Rgb:
        case ColorMode::Multichannel: return {c[0], c[1], c[2]};
        case ColorMode::Cmyk: return cmyk_to_srgb(c);
        case ColorMode::Lab: {
            const auto lab = lab_components(c);
            return lab_to_srgb_clamped(lab[0], lab[1], lab[2]);
        }
    }
    return {c[0], c[0], c[0]};
}

std::array<float, 3> Color::to_srgb_unclamped() const {
    if (mode == ColorMode::Lab) {
        const auto lab = lab_components(c);
        return lab_to_srgb(lab[0], lab[1], lab[2]);
    }
    return to_srgb();
}

std::uint32_t Color::to_rgba8() const {
    const auto rgb = to_srgb();
    return std::uint32_t{f32_to_u8(rgb[0])} | (std::uint32_t{f32_to_u8(rgb[1])} << 8) |
           (std::uint32_t{f32_to_u8(rgb[2])} << 16) | (std::uint32_t{f32_to_u8(alpha)} << 24);
}

}  // namespace lf::color
