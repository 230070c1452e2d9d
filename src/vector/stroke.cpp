#include "vector/stroke.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace lf::vector {
namespace {

using geom::Point;

constexpr double kPi = std::numbers::pi;

double norm(Point p) { return std::hypot(p.x, p.y); }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

Point unit(Point p) {
    const double l = norm(p);
    return l > 0.0 ? Point{p.x / l, p.y / l} : Point{0, 0};
}

// The left-hand side offset (as seen on screen, y downward) of direction d.
Point side(Point d, double hw) { return Point{d.y, -d.x} * hw; }

double arc_step(double radius, double tolerance) {
    if (tolerance >= radius) return kPi / 2.0;
    return std::clamp(2.0 * std::acos(std::clamp(1.0 - tolerance / radius, -1.0, 1.0)), 0.01, kPi / 2.0);
}

void add_join(std::vector<Polygon>& out, Point q, Point d1, Point d2, double hw, doc::LineJoin join, double limit,
              double tolerance) {
    const double x = cross(d1, d2), c = dot(d1, d2);
    if (c > 0.0 && std::abs(x) < 1e-12) return;
    const double s = x > 0.0 ? hw : -hw;
    const Point a = q + Point{d1.y, -d1.x} * s;
    const Point b = q + Point{d2.y, -d2.x} * s;
    switch (join) {
        case doc::LineJoin::Bevel: add_outline_polygon(out, {q, a, b}); return;
        case doc::LineJoin::Round: {
            const double a0 = std::atan2(a.y - q.y, a.x - q.x);
            double sweep = std::atan2(b.y - q.y, b.x - q.x) - a0;
            while (sweep > kPi) sweep -= 2.0 * kPi;
            while (sweep < -kPi) sweep += 2.0 * kPi;
            if (std::abs(x) < 1e-12) sweep = x > 0.0 ? kPi : -kPi;
            const double step = arc_step(hw, tolerance);
            const double steps = std::ceil(std::abs(sweep) / step);
            const std::size_t m = std::isfinite(steps) && steps > 0.0 ? static_cast<std::size_t>(steps) : 0;
            const std::size_t m1 = std::max<std::size_t>(m, 1);
            const double delta = std::abs(sweep) / static_cast<double>(m1);
            const double r = delta >= 1e-9 ? hw * std::sqrt(delta / std::sin(delta)) : hw;
            Polygon fan{q, a};
            for (std::size_t l = 1; l < m; ++l) {
                const double phi = a0 + sweep * static_cast<double>(l) / static_cast<double>(m1);
                fan.push_back(q + Point{std::cos(phi), std::sin(phi)} * r);
            }
            fan.push_back(b);
            add_outline_polygon(out, std::move(fan));
            return;
        }
        case doc::LineJoin::Miter: {
            const double k = std::sqrt(std::max(0.0, (c + 1.0) / 2.0));
            if (k < 1e-9 || limit < 1.0 / k) {
                add_outline_polygon(out, {q, a, b});
                return;
            }
            const Point tip = q + unit((a - q) + (b - q)) * (hw / k);
            add_outline_polygon(out, {q, a, tip, b});
            return;
        }
    }
}

}  // namespace

void add_outline_polygon(std::vector<Polygon>& out, Polygon polygon) {
    const std::size_t n = polygon.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point p = polygon[i], q = polygon[(i + 1) % n];
        sum += p.x * q.y - q.x * p.y;
    }
    const double area = sum / 2.0;
    if (!(std::abs(area) >= 1e-12)) return;
    if (area < 0.0) std::reverse(polygon.begin(), polygon.end());
    out.push_back(std::move(polygon));
}

Polygon circle_polygon(Point centre, double radius, double tolerance) {
    const double step = radius <= tolerance ? kPi / 2.0 : arc_step(radius, tolerance);
    const double count = std::ceil(2.0 * kPi / step);
    const std::size_t m = std::max<std::size_t>(std::isfinite(count) ? static_cast<std::size_t>(count) : 8, 8);
    const double delta = 2.0 * kPi / static_cast<double>(m);
    const double r = delta >= 1e-9 ? radius * std::sqrt(delta / std::sin(delta)) : radius;
    Polygon out;
    out.reserve(m);
    for (std::size_t i = 0; i < m; ++i) {
        const double angle = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(m);
        out.push_back(centre + Point{std::cos(angle), std::sin(angle)} * r);
    }
    return out;
}

void cap_polygon(std::vector<Polygon>& out, Point point, Point d, double hw, doc::LineCap cap, double tolerance) {
    switch (cap) {
        case doc::LineCap::Butt: return;
        case doc::LineCap::Round: add_outline_polygon(out, circle_polygon(point, hw, tolerance)); return;
        case doc::LineCap::Square: {
            const Point h = Point{d.y, -d.x} * hw;
            const Point ahead = d * hw;
            add_outline_polygon(out, {point + h, point + h + ahead, point - h + ahead, point - h});
            return;
        }
    }
}

std::vector<FlatSubpath> dash_polyline(const FlatSubpath& flat, std::span<const double> dashes, double offset) {
    std::vector<double> pattern;
    pattern.reserve(dashes.size() * 2);
    for (double d : dashes) pattern.push_back(d > 0.0 ? d : 0.0);
    if (pattern.size() % 2 == 1) {
        const std::size_t n = pattern.size();
        for (std::size_t i = 0; i < n; ++i) pattern.push_back(pattern[i]);
    }
    double total = 0.0;
    for (double d : pattern) total += d;
    if (!(total > 1e-9) || flat.points.size() < 2) return {flat};
    const std::size_t count = pattern.size();

    std::vector<Point> pts = flat.points;
    std::vector<bool> flags(pts.size(), true);
    for (std::size_t i = 0; i < pts.size() && i < flat.vertex_flags.size(); ++i) flags[i] = flat.vertex_flags[i];
    if (flat.closed) {
        pts.push_back(pts.front());
        flags.push_back(true);
    }

    // Where in the pattern the walk starts.
    std::size_t e = 0;
    double h = pattern[0];
    double v = std::fmod(offset, total);
    if (v < 0.0) v += total;
    if (v > 0.0) {
        double u = pattern[0];
        for (;;) {
            if (v < u) {
                h = u - v;
                break;
            }
            e = (e + 1) % count;
            v -= u;
            u = pattern[e];
            if (v <= 0.0) {
                h = pattern[e];
                break;
            }
        }
    }

    std::vector<FlatSubpath> pieces;
    FlatSubpath piece;
    bool open = false;
    const auto open_piece = [&](Point p) {
        piece = FlatSubpath{{p}, {true}, false};
        open = true;
    };
    if (e % 2 == 0) open_piece(pts.front());

    std::size_t steps = 0;
    bool abandoned = false;
    for (std::size_t s = 0; s + 1 < pts.size() && !abandoned; ++s) {
        const Point g = pts[s], hp = pts[s + 1];
        const double k = norm(hp - g);
        double pos = 0.0;
        while (k - pos > 1e-12) {
            if (++steps > 10'000'000) {
                abandoned = true;
                break;
            }
            const double m = std::min(h, k - pos);
            pos += m;
            const bool at_end = !(k - pos > 1e-12);
            const Point n = at_end ? hp : g + (hp - g) * (pos / k);
            if (open) {
                piece.points.push_back(n);
                piece.vertex_flags.push_back(flags[s + 1] || !at_end);
            }
            h -= m;
            if (h <= 1e-12) {
                e = (e + 1) % count;
                h = pattern[e];
                if (e % 2 == 1) {
                    if (open) pieces.push_back(std::move(piece));
                    open = false;
                } else {
                    open_piece(n);
                }
            }
        }
    }
    if (open && piece.points.size() >= 2) pieces.push_back(std::move(piece));
    return pieces;
}

void stroke_polyline(const FlatSubpath& flat, const StrokeGeometry& geometry, double tolerance,
                     std::vector<Polygon>& out) {
    const double hw = geometry.width / 2.0;
    std::vector<Point> p;
    std::vector<bool> vertex;
    for (std::size_t i = 0; i < flat.points.size(); ++i) {
        const Point q = flat.points[i];
        if (!p.empty() && norm(q - p.back()) < 1e-9) continue;
        p.push_back(q);
        vertex.push_back(i < flat.vertex_flags.size() ? flat.vertex_flags[i] : true);
    }
    if (flat.closed && p.size() >= 2 && norm(p.back() - p.front()) < 1e-9) {
        p.pop_back();
        vertex.pop_back();
    }
    const bool closed = flat.closed && p.size() >= 3;
    const std::size_t n = p.size();
    if (n == 0) return;
    if (n == 1) {
        const Point c = p[0];
        if (geometry.cap == doc::LineCap::Round) {
            add_outline_polygon(out, circle_polygon(c, hw, tolerance));
        } else if (geometry.cap == doc::LineCap::Square) {
            add_outline_polygon(out, {{c.x - hw, c.y - hw}, {c.x + hw, c.y - hw}, {c.x + hw, c.y + hw}, {c.x - hw, c.y + hw}});
        }
        return;
    }

    const std::size_t segments = closed ? n : n - 1;
    std::vector<Point> left, right;
    for (std::size_t t = 0; t < segments; ++t) {
        const std::size_t u = (t + 1) % n;
        const Point a = p[t], q = p[u];
        const Point d = unit(q - a);
        const Point w = side(d, hw);
        if (left.empty()) {
            left.push_back(a + w);
            right.push_back(a - w);
        }
        const bool last_open = !closed && u == n - 1;
        const bool last_closed = closed && t == n - 1;
        const Point next = p[(u + 1) % n];
        if (!last_open && !last_closed) {
            const Point d1 = unit(q - p[(u + n - 1) % n]);
            const Point d2 = unit(next - q);
            const double c = dot(d1, d2);
            bool go_on;
            if (vertex[u]) {
                go_on = c > 0.999999999999;
            } else {
                const double tan_half = std::sqrt(std::max(0.0, (1.0 - c) / (1.0 + c)));
                go_on = c >= 0.9063077870366499 &&
                        hw * tan_half < 0.5 * std::min(norm(q - p[(u + n - 1) % n]), norm(next - q));
            }
            if (go_on) {
                const Point w2 = side(d2, hw);
                const double k = std::max((c + 1.0) / 2.0, 1e-9);
                const Point off = unit(w + w2) * (hw / std::sqrt(k));
                left.push_back(q + off);
                right.push_back(q - off);
                continue;
            }
        }
        left.push_back(q + w);
        right.push_back(q - w);
        Polygon run = left;
        run.insert(run.end(), right.rbegin(), right.rend());
        add_outline_polygon(out, std::move(run));
        left.clear();
        right.clear();
        if (last_open) continue;
        const doc::LineJoin kind = geometry.join == doc::LineJoin::Round ? doc::LineJoin::Round
                                   : vertex[u]                           ? geometry.join
                                                                         : doc::LineJoin::Miter;
        const double limit = vertex[u] ? geometry.miter_limit : std::numeric_limits<double>::infinity();
        add_join(out, q, d, unit(next - q), hw, kind, limit, tolerance);
    }
    if (!closed) {
        cap_polygon(out, p[0], unit(p[0] - p[1]), hw, geometry.cap, tolerance);
        cap_polygon(out, p[n - 1], unit(p[n - 1] - p[n - 2]), hw, geometry.cap, tolerance);
    }
}

std::vector<Polygon> stroke_polylines(std::span<const FlatSubpath> subpaths, const StrokeGeometry& geometry,
                                      double tolerance) {
    std::vector<Polygon> out;
    if (!(geometry.width > 0.0 && geometry.width < std::numeric_limits<double>::infinity())) return out;
    const bool dashed = std::any_of(geometry.dashes.begin(), geometry.dashes.end(), [](double d) { return d > 0.0; });
    for (const FlatSubpath& flat : subpaths) {
        if (dashed) {
            for (const FlatSubpath& piece : dash_polyline(flat, geometry.dashes, geometry.dash_offset))
                stroke_polyline(piece, geometry, tolerance, out);
        } else {
            stroke_polyline(flat, geometry, tolerance, out);
        }
    }
    return out;
}

EdgeList stroke_path(const doc::Path& path, const StrokeGeometry& geometry, double tolerance) {
    const double f = std::max(std::min(4.0 * tolerance, 0.1 * std::max(geometry.width, 0.01)), 0.001);
    const auto flats = flatten_subpaths(path, f);
    const auto polygons = stroke_polylines(flats, geometry, tolerance);
    EdgeList list;
    list.add_group(polygons, doc::PathOp::Combine, doc::FillRule::NonZero);
    return list;
}

}  // namespace lf::vector
