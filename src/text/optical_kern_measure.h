#pragma once
// Optical kerning: the white space between two glyph outlines at 42 heights,
// compared with that between two copies of a reference letter of the same
// font, gives an adjustment in thousandths of an em.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "text/font_data.h"
#include "text/optical_kern.h"

namespace lf::text {

struct GlyphProfile {
    std::array<std::optional<float>, 48> left;
    std::array<std::optional<float>, 48> right;
    float advance = 0;
};

std::optional<GlyphProfile> glyph_profile(FontHandle& font, std::span<const std::int16_t> coords, std::uint32_t glyph);

// The adjustment in -400..400, absent when there is nothing to measure.
std::optional<float> optical_kern(OpticalKernCache& cache, const FontBlob& font, std::uint32_t face_index,
                                  std::span<const std::int16_t> coords, std::uint32_t left, std::uint32_t right);

}  // namespace lf::text
