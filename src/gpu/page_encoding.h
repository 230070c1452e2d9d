#pragma once
// The bytes of one 256 x 256 layer page as the GPU textures take them.

#include <cstdint>
#include <vector>

#include "raster/surface.h"

namespace lf::gpu {

enum class PageEncoding : std::uint8_t {
    Rgba8Copy = 0,     // a stored 8-bit RGBA tile as it is; otherwise as Rgba8Convert
    Rgba8Convert = 1,  // sRGB + alpha, 8 bits each
    Rgba16Float = 2,   // sRGB + alpha as half floats
    Rgba32Float = 3,   // sRGB + alpha as floats; Lab converted without clamping
    R8Copy = 4,        // a stored 8-bit grey tile as it is; otherwise the first channel, 8 bits
    R32Float = 5,      // the first channel as a float
};

// Bytes per texel of an encoding.
std::size_t texel_bytes(PageEncoding encoding);

// The page of `surface` at tile column `tx` and row `ty`: `tile` is the stored
// tile there, or null to fill the page with the default pixel. Conversions go
// through the calling thread's CMYK transform for CMYK surfaces. The result
// holds 65536 texels, row by row from the top.
std::vector<std::uint8_t> encode_page_pixels(const raster::Surface& surface, const raster::Tile* tile,
                                             PageEncoding encoding, std::int32_t tx, std::int32_t ty);

}  // namespace lf::gpu
