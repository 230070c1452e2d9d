#include "geom/homography.h"

#include <cmath>

namespace lf::geom {

namespace {

// The homography sending the unit square's corners (0,0), (1,0), (1,1), (0,1)
// onto the quad (Heckbert's closed form); none when the quad is degenerate.
std::optional<Homography> square_to_quad(const std::array<geom::Point, 4>& q) {
    const double x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[1].y;
    const double x2 = q[2].x, y2 = q[2].y, x3 = q[3].x, y3 = q[3].y;
    // Three corners on a line make no quadrilateral.
    for (int i = 0; i < 4; ++i) {
        const geom::Point& a = q[static_cast<std::size_t>(i)];
        const geom::Point& b = q[static_cast<std::size_t>((i + 1) % 4)];
        const geom::Point& c = q[static_cast<std::size_t>((i + 2) % 4)];
        const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (!std::isfinite(cross) || std::abs(cross) < 1e-12) return std::nullopt;
    }
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double g = 0, h = 0;
    if (sx != 0 || sy != 0) {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dx2 * dy1;
        if (std::abs(den) < 1e-12) return std::nullopt;
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
    }
    return Homography{x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
}

}  // namespace

std::optional<Homography> quad_homography_from_rect(double x0, double y0, double x1, double y1,
                                                    const std::array<geom::Point, 4>& quad) {
    if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
    auto s = square_to_quad(quad);
    if (!s) return std::nullopt;
    // First the rectangle onto the unit square: u = (x - x0) / w, v = (y - y0) / h.
    const double w = x1 - x0, hh = y1 - y0;
    const std::array<double, 9> n{1 / w, 0, -x0 / w, 0, 1 / hh, -y0 / hh, 0, 0, 1};
    Homography out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double v = 0;
            for (int k = 0; k < 3; ++k) v += (*s)[static_cast<std::size_t>(r * 3 + k)] * n[static_cast<std::size_t>(k * 3 + c)];
            out[static_cast<std::size_t>(r * 3 + c)] = v;
        }
    }
    return out;
}

geom::Point apply_homography(const Homography& h, geom::Point p) {
    const double w = h[6] * p.x + h[7] * p.y + h[8];
    return {(h[0] * p.x + h[1] * p.y + h[2]) / w, (h[3] * p.x + h[4] * p.y + h[5]) / w};
}

}  // namespace lf::geom
