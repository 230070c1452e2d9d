#pragma once
// The display lookup table: a 3D table sampled from a document-to-display
// transform, uploaded as an n x n x n texture so that the canvas converts the
// composite to the monitor with one texture fetch per pixel. Entry (r, g, b)
// lies at index (b * n + g) * n + r: red varies fastest. Its alpha channel is
// free for the gamut-warning flag (set by the display code).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cms/transform.h"

namespace lf::cms {

struct DisplayLut {
    std::vector<std::array<float, 4>> entries;
    std::size_t size = 0;

    // The transform must have 3 inputs and 1 or 3 outputs ("display LUTs need
    // a 3→3 or 3→1 transform"), and n >= 2 ("LUT size"): both are checked by
    // the callers beforehand, so either stops the program. Outputs are stored
    // unclamped; a 3→1 transform fills red, green and blue alike.
    static DisplayLut from_transform(const ColorTransform& transform, std::size_t n);

    // n^3 RGBA bytes in entry order (each component clamped to 0..1, * 255 + 0.5).
    std::vector<std::uint8_t> to_rgba8() const;
};

}  // namespace lf::cms
