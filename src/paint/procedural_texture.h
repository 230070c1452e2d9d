#pragma once
// Seeded, tileable procedural images: the hash and value noise every
// procedural image of the painting kernels is built from, and the four
// texture patterns of the brush texture option. Pure functions of their
// arguments.

#include <cstdint>
#include <vector>

#include "paint/brush_settings.h"

namespace lf::paint {

// Grey values 0..1, row-major (column x, row y at y * width + x).
struct TextureImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<float> samples;
    bool operator==(const TextureImage&) const = default;
};

// A value in [0, 1) with 24 bits that depends only on its arguments.
float hash01(std::uint64_t seed, std::uint32_t x, std::uint32_t y);

// Smooth value noise in [0, 1) repeating every `period` units in x and y
// (period > 0).
float value_noise(float x, float y, std::int32_t period, std::uint64_t seed);

// An n x n grid of the pattern, n = size limited to 8..1024. The panel's
// swatch passes the size already raised to 4 and capped at 1024.
TextureImage procedural_texture(PaperTexture style, std::uint32_t size, std::uint32_t seed);

}  // namespace lf::paint
