#pragma once
// The merged image of a file as 8-bit RGBA, in every colour mode that has an
// RGB meaning (bitmap, grey, indexed, RGB, CMYK, duotone) and every depth.

#include <optional>

#include "psd/psd_file.h"

namespace lf::psd {

struct RgbaImage {
    Bytes pixels;  // red, green, blue, alpha; rows top to bottom
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

PsdResult<RgbaImage> composite_rgba8(const PsdFile& file);
// Whether the channel after the colour channels is the merged image's transparency.
bool composite_has_alpha(const PsdFile& file);
// One decoded plane to one byte per sample.
PsdResult<Bytes> plane_to_u8(ByteView samples, std::uint16_t depth, std::uint64_t width, std::uint64_t height);
PsdResult<Bytes> compose_rgba8(PsdColorMode mode, std::span<const ByteView> planes, std::optional<ByteView> alpha,
                               ByteView palette, std::uint64_t pixel_count);

}  // namespace lf::psd
