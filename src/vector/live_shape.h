#pragma once
// The exact paths of live shapes (rectangles with corner radii, ellipses,
// polygons and stars, lines): one closed Combine subpath, NonZero, not
// inverted. The shape commands regenerate a shape layer's path with these
// whenever its parameters change.

#include <array>
#include <cstdint>

#include "doc/path.h"

namespace lf::vector {

// The handle length of a quarter circle of radius 1 drawn as one cubic.
inline constexpr double kKappa = 0.5522847498307935;

// Rect -> rounded_rect_path, Ellipse -> ellipse_path, Polygon -> polygon_path,
// Line -> line_path.
doc::Path to_path(const doc::LiveShape& shape);
inline doc::Path live_shape_path(const doc::LiveShape& shape) { return to_path(shape); }

// Four sharp knots clockwise on screen from (x, y).
doc::Path rect_path(double x, double y, double w, double h);
// The rectangle (absolute width and height) with corner radii top-left,
// top-right, bottom-right, bottom-left; negative radii count as 0 and all are
// scaled down together so that neighbouring corners never overlap.
doc::Path rounded_rect_path(double x, double y, double w, double h, const std::array<double, 4>& radii);
// Four smooth knots: top, right, bottom, left.
doc::Path ellipse_path(double x, double y, double w, double h);
// sides clamped to 3..100 on the ellipse inscribed in the box, first vertex at
// the top, clockwise; a star (2 x sides vertices, odd ones at star_ratio of the
// radii) when 0 < star_ratio < 1.
doc::Path polygon_path(double x, double y, double w, double h, std::uint32_t sides, double star_ratio);
// The rectangle of the segment's length and `weight` (negative as 0), flat ends.
doc::Path line_path(const std::array<double, 2>& from, const std::array<double, 2>& to, double weight);

}  // namespace lf::vector
