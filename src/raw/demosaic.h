#pragma once
// Demosaicing of a 2x2 colour filter mosaic held in a bordered float plane.

#include <cstdint>
#include <vector>

#include "raw/raw_image.h"

namespace lf::raw {

enum class DemosaicMethod : std::uint8_t { Bilinear = 0, Mhc = 1, Ahd = 2 };
const char* demosaic_method_name(DemosaicMethod m);

// One sample per site with a border of 6 on every side; image (x, y) lives at
// (y + 6) * stride + x + 6.
struct MosaicPlane {
    std::vector<float> samples;
    std::uint64_t width = 0, height = 0, stride = 0;

    static MosaicPlane make(std::uint64_t width, std::uint64_t height);
    // Mirrors the interior into the border (about the edge sample, no repeat).
    void fill_border();
};

// Pattern: byte i is the colour at column parity i & 1, row parity i >> 1.
std::uint32_t pack_pattern(const std::array<std::uint8_t, 4>& block);

// width x height x 3 floats, RGB interleaved. The border must be filled.
// `camera_to_xyz` is used by the homogeneity-directed method only.
std::vector<float> demosaic(const MosaicPlane& plane, std::uint32_t pattern, DemosaicMethod method,
                            const Mat3& camera_to_xyz);

}  // namespace lf::raw
