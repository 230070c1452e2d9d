#pragma once
// Mapping RGBA pixels to a palette of up to 256 colours, with ordered
// (Bayer), hashed-noise or error-diffusion dithering.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lf::ops {

enum class DitherMode : std::uint8_t { None = 0, Diffusion = 1, Pattern = 2, Noise = 3 };

using PaletteColor = std::array<std::uint8_t, 3>;

// Maps one row (RGBA f32 pixels, replaced by their palette colours) into
// `indices`; y is the absolute row number (it seeds the dither pattern).
void map_row_to_palette(std::span<float> pixels, std::span<std::uint8_t> indices, std::size_t y,
                        std::span<const PaletteColor> palette, DitherMode mode, float amplitude,
                        std::optional<std::uint8_t> transparent);

struct PaletteOptions {
    DitherMode dither = DitherMode::None;
    float amount = 1.0f;  // 0..1
    std::optional<std::uint8_t> transparent;
};

// One index per pixel (rows of `width` pixels); pixels become their palette
// colours. The palette must hold 1 to 256 colours.
std::vector<std::uint8_t> map_to_palette(std::span<float> pixels, std::size_t width,
                                         std::span<const PaletteColor> palette, const PaletteOptions& options);

}  // namespace lf::ops
