#pragma once
// A 16-bit single-channel image: brush tips, dual tips and texture tiles.
// 0 is transparent, 65535 full coverage; samples row-major.

#include <cstdint>
#include <span>
#include <vector>

namespace lf::paint {

struct GrayTile {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint16_t> samples;

    // Usable only with both sides non-zero and exactly width x height samples;
    // an invalid tile is treated as absent everywhere.
    bool is_valid() const {
        return width != 0 && height != 0 &&
               samples.size() == static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    }

    // Converts coverage values (clamped to 0..1) to samples. The value count
    // must equal width x height: a mismatch is a caller error and panics with
    // "GrayTile size mismatch".
    static GrayTile from_f32(std::uint32_t width, std::uint32_t height, std::span<const float> values);

    bool operator==(const GrayTile&) const = default;
};

}  // namespace lf::paint
