#pragma once
// Projective transforms of the plane: the one that maps a rectangle's
// corners onto a quadrilateral, and applying it to a point.

#include <array>
#include <optional>

#include "geom/point.h"
#include "geom/rect.h"

namespace lf::geom {

// Row-major 3 x 3 matrix; (x, y) maps to ((h0 x + h1 y + h2) / w, (h3 x + h4 y + h5) / w)
// with w = h6 x + h7 y + h8.
using Homography = std::array<double, 9>;

// The homography sending (x0, y0), (x1, y0), (x1, y1), (x0, y1) to quad[0..3];
// none for an empty rectangle or a degenerate quad (three corners on a line,
// or any coordinate not finite).
std::optional<Homography> quad_homography_from_rect(double x0, double y0, double x1, double y1,
                                                    const std::array<geom::Point, 4>& quad);

// The projective image of the point (the division by the third coordinate included).
geom::Point apply_homography(const Homography& h, geom::Point p);

}  // namespace lf::geom
