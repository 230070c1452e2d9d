#include "vector/live_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace lf::vector {
namespace {

using doc::Knot;
using geom::Point;

doc::Path closed_path(std::vector<Knot> knots) {
    doc::Path path;
    doc::Subpath sp;
    sp.closed = true;
    sp.op = doc::PathOp::Combine;
    sp.knots = std::move(knots);
    path.subpaths.push_back(std::move(sp));
    path.fill_rule = doc::FillRule::NonZero;
    path.inverted = false;
    return path;
}

Knot knot(Point anchor, Point in, Point out) { return {anchor, in, out, false}; }

bool same_anchor(const Knot& a, const Knot& b) {
    return std::abs(a.anchor.x - b.anchor.x) <= 1e-12 && std::abs(a.anchor.y - b.anchor.y) <= 1e-12;
}

double non_negative(double v) { return v > 0.0 ? v : 0.0; }

}  // namespace

doc::Path rect_path(double x, double y, double w, double h) {
    return closed_path({Knot::corner({x, y}), Knot::corner({x + w, y}), Knot::corner({x + w, y + h}),
                        Knot::corner({x, y + h})});
}

doc::Path rounded_rect_path(double x, double y, double w, double h, const std::array<double, 4>& radii) {
    w = std::abs(w);
    h = std::abs(h);
    double tl = non_negative(radii[0]), tr = non_negative(radii[1]), br = non_negative(radii[2]),
           bl = non_negative(radii[3]);
    double f = 1.0;
    const auto fit = [&](double length, double sum) {
        if (length < sum && sum > 0.0) {
            const double q = length / sum;
            if (!std::isnan(q)) f = std::min(f, q);
        }
    };
    fit(w, tl + tr);
    fit(h, tr + br);
    fit(w, bl + br);
    fit(h, bl + tl);
    tl *= f;
    tr *= f;
    br *= f;
    bl *= f;
    if (!(tl > 0.0 || tr > 0.0 || br > 0.0 || bl > 0.0)) return rect_path(x, y, w, h);

    const double x0 = x, y0 = y, x1 = x + w, y1 = y + h, k = kKappa;
    std::vector<Knot> knots;
    if (tl > 0) {
        const Point a{x0 + tl, y0};
        knots.push_back(knot(a, {x0 + tl - tl * k, y0}, a));
    } else {
        knots.push_back(Knot::corner({x0, y0}));
    }
    if (tr > 0) {
        const Point a{x1 - tr, y0}, b{x1, y0 + tr};
        knots.push_back(knot(a, a, {x1 - tr + tr * k, y0}));
        knots.push_back(knot(b, {x1, y0 + tr - tr * k}, b));
    } else {
        knots.push_back(Knot::corner({x1, y0}));
    }
    if (br > 0) {
        const Point a{x1, y1 - br}, b{x1 - br, y1};
        knots.push_back(knot(a, a, {x1, y1 - br + br * k}));
        knots.push_back(knot(b, {x1 - br + br * k, y1}, b));
    } else {
        knots.push_back(Knot::corner({x1, y1}));
    }
    if (bl > 0) {
        const Point a{x0 + bl, y1}, b{x0, y1 - bl};
        knots.push_back(knot(a, a, {x0 + bl - bl * k, y1}));
        knots.push_back(knot(b, {x0, y1 - bl + bl * k}, b));
    } else {
        knots.push_back(Knot::corner({x0, y1}));
    }
    if (tl > 0) {
        const Point a{x0, y0 + tl};
        knots.push_back(knot(a, a, {x0, y0 + tl - tl * k}));
    }

    // Radii that exactly fill a side leave one knot where the arcs meet.
    std::vector<Knot> merged;
    for (const Knot& kn : knots) {
        if (!merged.empty() && same_anchor(merged.back(), kn)) {
            merged.back().out_ctrl = kn.out_ctrl;
            continue;
        }
        merged.push_back(kn);
    }
    if (merged.size() > 1 && same_anchor(merged.back(), merged.front())) {
        merged.front().in_ctrl = merged.back().in_ctrl;
        merged.pop_back();
    }
    return closed_path(std::move(merged));
}

doc::Path ellipse_path(double x, double y, double w, double h) {
    const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry, k = kKappa;
    const auto smooth = [](Point a, Point in, Point out) { return Knot{a, in, out, true}; };
    return closed_path({
        smooth({cx, cy - ry}, {cx - rx * k, cy - ry}, {cx + rx * k, cy - ry}),
        smooth({cx + rx, cy}, {cx + rx, cy - ry * k}, {cx + rx, cy + ry * k}),
        smooth({cx, cy + ry}, {cx + rx * k, cy + ry}, {cx - rx * k, cy + ry}),
        smooth({cx - rx, cy}, {cx - rx, cy + ry * k}, {cx - rx, cy - ry * k}),
    });
}

doc::Path polygon_path(double x, double y, double w, double h, std::uint32_t sides, double star_ratio) {
    const std::uint32_t n = std::clamp<std::uint32_t>(sides, 3, 100);
    const bool star = star_ratio > 0.0 && star_ratio < 1.0;
    const std::uint32_t count = star ? 2 * n : n;
    const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry;
    std::vector<Knot> knots;
    knots.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const double theta = static_cast<double>(i) * 2.0 * std::numbers::pi / static_cast<double>(count) -
                             std::numbers::pi / 2.0;
        const double g = star && i % 2 == 1 ? star_ratio : 1.0;
        knots.push_back(Knot::corner({cx + g * rx * std::cos(theta), cy + g * ry * std::sin(theta)}));
    }
    return closed_path(std::move(knots));
}

doc::Path line_path(const std::array<double, 2>& from, const std::array<double, 2>& to, double weight) {
    const double hw = non_negative(weight) / 2.0;
    const Point a{from[0], from[1]}, b{to[0], to[1]};
    const Point d = b - a;
    const double l = std::hypot(d.x, d.y);
    const Point m = l > 0.0 ? Point{-d.y * hw / l, d.x * hw / l} : Point{0, hw};
    return closed_path({Knot::corner(a + m), Knot::corner(b + m), Knot::corner(b - m), Knot::corner(a - m)});
}

doc::Path to_path(const doc::LiveShape& shape) {
    return std::visit(
        [](const auto& s) -> doc::Path {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, doc::LiveRect>)
                return rounded_rect_path(s.rect[0], s.rect[1], s.rect[2], s.rect[3], s.radii);
            else if constexpr (std::is_same_v<T, doc::LiveEllipse>)
                return ellipse_path(s.rect[0], s.rect[1], s.rect[2], s.rect[3]);
            else if constexpr (std::is_same_v<T, doc::LivePolygon>)
                return polygon_path(s.rect[0], s.rect[1], s.rect[2], s.rect[3], s.sides, s.star_ratio);
            else
                return line_path(s.from, s.to, s.weight);
        },
        shape);
}

}  // namespace lf::vector
