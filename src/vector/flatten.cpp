#include "vector/flatten.h"

#include <cmath>

namespace lf::vector {
namespace {

using geom::Point;

double length(Point p) { return std::hypot(p.x, p.y); }

bool same_point(Point a, Point b) { return std::abs(a.x - b.x) <= 1e-12 && std::abs(a.y - b.y) <= 1e-12; }

bool is_straight(const doc::CubicSegment& s) {
    const Point p0 = s[0], c1 = s[1], c2 = s[2], p3 = s[3];
    const Point l = p3 - p0;
    const double len2 = l.x * l.x + l.y * l.y;
    if (len2 < 1e-24) {
        const auto near_start = [&](Point c) { return std::abs(c.x - p0.x) <= 1e-9 && std::abs(c.y - p0.y) <= 1e-9; };
        return near_start(c1) && near_start(c2);
    }
    const double len = std::sqrt(len2);
    for (const Point c : {c1, c2}) {
        const Point d = c - p0;
        const double dist = std::abs(l.x * d.y - l.y * d.x) / len;
        const double proj = (d.x * l.x + d.y * l.y) / len2;
        if (!(dist < 1e-9) || !(proj >= -1e-9 && proj <= 1.0 + 1e-9)) return false;
    }
    return true;
}

}  // namespace

FlatSubpath flatten_subpath(const doc::Subpath& subpath, double tolerance) {
    FlatSubpath out;
    out.closed = subpath.closed;
    if (subpath.knots.empty()) return out;
    out.points.push_back(subpath.knots.front().anchor);
    out.vertex_flags.push_back(true);

    for (const doc::CubicSegment& s : subpath.segments()) {
        const Point p0 = s[0], c1 = s[1], c2 = s[2], p3 = s[3];
        if (is_straight(s)) {
            if (same_point(p3, out.points.back())) {
                out.vertex_flags.back() = true;
            } else {
                out.points.push_back(p3);
                out.vertex_flags.push_back(true);
            }
            continue;
        }
        const double l = length(c1 - p0) + length(c2 - c1) + length(p3 - c2);
        const double scaled = 0.001 * l;
        const double tau = std::isnan(scaled) ? std::fmax(tolerance, 0.0001)
                                              : std::fmax(std::fmin(tolerance, scaled), 0.0001);
        const double m = std::fmax(length(p0 - c1 * 2.0 + c2), length(c1 - c2 * 2.0 + p3));
        const double raw = std::ceil(std::sqrt(0.75 * m / tau));
        std::size_t n = 1;
        if (std::isfinite(raw)) n = raw < 1.0 ? 1 : (raw > 65536.0 ? 65536 : static_cast<std::size_t>(raw));
        for (std::size_t i = 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(n);
            const double u = 1.0 - t;
            const Point b = p0 * (u * u * u) + c1 * (3.0 * u * u * t) + c2 * (3.0 * u * t * t) + p3 * (t * t * t);
            if (same_point(b, out.points.back())) {
                if (i == n) out.vertex_flags.back() = true;
                continue;
            }
            out.points.push_back(b);
            out.vertex_flags.push_back(i == n);
        }
    }

    if (subpath.closed && out.points.size() > 1 && same_point(out.points.front(), out.points.back())) {
        out.points.pop_back();
        out.vertex_flags.pop_back();
        out.vertex_flags.front() = true;
    }
    return out;
}

std::vector<FlatSubpath> flatten_subpaths(const doc::Path& path, double tolerance) {
    std::vector<FlatSubpath> out;
    out.reserve(path.subpaths.size());
    for (const auto& sp : path.subpaths) out.push_back(flatten_subpath(sp, tolerance));
    return out;
}

}  // namespace lf::vector
