#pragma once
// Stored form of a tiled surface: its pixel format, its default pixel as hex
// text and the tiles it holds, each named by the BLAKE3 hash of its bytes.
//
//   {"format": {"mode": "Rgb", "sample": "U8", "alpha": true},
//    "default": "00000000",
//    "tiles": [{"tx": 0, "ty": -1, "hash": "<64 hex digits>"}]}
//
// Reading checks only the JSON forms; the hex text, the hash text and
// duplicate tiles are checked when the surface is built from the record.

#include <cstdint>
#include <string>
#include <vector>

#include "color/pixel_format.h"
#include "core/reflect.h"
#include "records/record.h"

namespace lf::format::manifest {

struct TileRef {
    // Tile column and row: pixel coordinates shifted right by 8, sign kept.
    std::int32_t tx = 0;
    std::int32_t ty = 0;
    // BLAKE3 of the tile's uncompressed bytes, 64 lower-case hex digits.
    std::string hash;
    bool operator==(const TileRef&) const = default;
};
LF_REFLECT(TileRef, tx, ty, hash)

struct SurfaceM {
    color::PixelFormat format;
    // One pixel in the surface's sample encoding, two hex digits per byte.
    std::string default_pixel;
    // Ascending by tx, then by ty.
    std::vector<TileRef> tiles;
    bool operator==(const SurfaceM&) const = default;
};
LF_REFLECT(SurfaceM, format, default_pixel, tiles)
LF_RECORD_JSON(SurfaceM, field(&Self::default_pixel).key("default"))

}  // namespace lf::format::manifest
