#pragma once
// Integer pixel rectangles: signed, half-open, empty when x0 >= x1 or y0 >= y1.

#include <algorithm>
#include <cstdint>

#include "core/reflect.h"

namespace lf::geom {

struct Rect {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;

    static constexpr Rect from_xywh(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        return {x, y, x + w, y + h};
    }

    constexpr bool is_empty() const { return x0 >= x1 || y0 >= y1; }
    // Width and height as 64-bit values; zero for an empty rectangle.
    constexpr std::int64_t width() const { return is_empty() ? 0 : std::int64_t{x1} - x0; }
    constexpr std::int64_t height() const { return is_empty() ? 0 : std::int64_t{y1} - y0; }
    constexpr std::int64_t area() const { return width() * height(); }

    constexpr bool contains(std::int32_t x, std::int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    constexpr bool contains(const Rect& r) const {
        return r.is_empty() || (!is_empty() && r.x0 >= x0 && r.y0 >= y0 && r.x1 <= x1 && r.y1 <= y1);
    }

    // The common part of two rectangles; (0, 0, 0, 0) when they do not overlap.
    constexpr Rect intersect(const Rect& o) const {
        Rect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        return r.is_empty() ? Rect{} : r;
    }
    constexpr bool intersects(const Rect& o) const { return !intersect(o).is_empty(); }

    // The bounding rectangle of both; an empty operand yields the other unchanged.
    constexpr Rect unite(const Rect& o) const {
        if (is_empty()) return o;
        if (o.is_empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }

    constexpr Rect translated(std::int32_t dx, std::int32_t dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }

    constexpr bool operator==(const Rect&) const = default;
};
LF_REFLECT(Rect, x0, y0, x1, y1)

}  // namespace lf::geom
