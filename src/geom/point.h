#pragma once
// Points and sizes in document pixels (x to the right, y downward).

#include <cstdint>

#include "core/reflect.h"

namespace lf::geom {

struct Point {
    double x = 0;
    double y = 0;
    constexpr bool operator==(const Point&) const = default;
};
LF_REFLECT(Point, x, y)

constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
constexpr Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    constexpr bool operator==(const Size&) const = default;
};
LF_REFLECT(Size, width, height)

}  // namespace lf::geom
