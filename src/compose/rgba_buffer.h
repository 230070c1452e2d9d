#pragma once
// The compositor's working buffer: a rectangle and its straight-alpha sRGB
// RGBA f32 pixels, row-major. Colours are never clamped, whatever the
// document's colour mode; the transparent pixel is (0, 0, 0, 0).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "compose/psblend.h"
#include "geom/rect.h"

namespace lf::compose {

struct RgbaF32Buffer {
    geom::Rect rect;
    std::vector<Pixel> pixels;

    // A buffer of the rectangle's size, every pixel (0, 0, 0, 0).
    static RgbaF32Buffer transparent(const geom::Rect& rect);

    // Row length used to place pixel i: x1 - x0, or 1 for a rectangle with
    // x1 <= x0, so that positions stay defined for any rectangle.
    std::int64_t row_width() const { return rect.x1 > rect.x0 ? std::int64_t{rect.x1} - rect.x0 : 1; }
    // Document column and row of pixel i.
    std::int64_t column_of(std::size_t i) const {
        return rect.x0 + static_cast<std::int64_t>(i % static_cast<std::size_t>(row_width()));
    }
    std::int64_t row_of(std::size_t i) const {
        return rect.y0 + static_cast<std::int64_t>(i / static_cast<std::size_t>(row_width()));
    }

    bool operator==(const RgbaF32Buffer&) const = default;
};

}  // namespace lf::compose
