#include "geom/bezier_mesh.h"

#include <cmath>
#include <limits>

#include "core/panic.h"

namespace lf::geom {
namespace {

// Turns the values of a cubic at t = 0, 1/3, 2/3, 1 into its Bezier controls.
constexpr double kInverseBernstein[4][4] = {
    {1.0, 0.0, 0.0, 0.0},
    {-5.0 / 6.0, 3.0, -1.5, 1.0 / 3.0},
    {1.0 / 3.0, -1.5, 3.0, -5.0 / 6.0},
    {0.0, 0.0, 0.0, 1.0},
};

double clamp01(double t) { return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t); }

// Raises a row or column of 2..4 points to the four controls of a cubic.
std::array<Point, 4> elevate(const Point* p, std::size_t n, std::size_t stride) {
    const Point a = p[0];
    if (n == 4) return {a, p[stride], p[2 * stride], p[3 * stride]};
    if (n == 3) {
        const Point q1 = p[stride], q2 = p[2 * stride];
        return {a, a + (q1 - a) * (2.0 / 3.0), q2 + (q1 - q2) * (2.0 / 3.0), q2};
    }
    const Point b = p[stride];
    return {a, a + (b - a) * (1.0 / 3.0), a + (b - a) * (2.0 / 3.0), b};
}

// The interval of a knot vector that holds t (already clamped) and the local
// parameter within it; a knot belongs to the interval that ends there.
struct Interval {
    std::size_t index;
    double local;
};

Interval find_interval(const std::vector<double>& knots, double t) {
    const std::size_t n = knots.size();
    std::size_t i = n - 2;
    for (std::size_t k = 1; k + 1 < n; ++k) {
        if (t <= knots[k]) {
            i = k - 1;
            break;
        }
    }
    const double width = knots[i + 1] - knots[i];
    return {i, width > 0.0 ? (t - knots[i]) / width : 0.0};
}

}  // namespace

void BezierMesh::check_shape() const {
    lf::check_index(1, us.size());
    lf::check_index(1, vs.size());
    const std::size_t needed = point_columns() * point_rows();
    if (points.size() < needed) lf::panic_index(needed - 1, points.size());
}

bool BezierMesh::is_well_formed() const {
    for (const auto* knots : {&us, &vs}) {
        if (knots->size() < 2 || knots->front() != 0.0 || knots->back() != 1.0) return false;
        for (std::size_t k = 1; k < knots->size(); ++k)
            if (!((*knots)[k] >= (*knots)[k - 1])) return false;
    }
    return points.size() == point_columns() * point_rows();
}

std::optional<BezierMesh> BezierMesh::from_control_grid(std::size_t columns, std::size_t rows,
                                                        std::span<const Point> grid) {
    if (columns < 2 || columns > 4 || rows < 2 || rows > 4 || grid.size() != columns * rows) return std::nullopt;
    // Rows first, then the four resulting columns.
    std::array<std::array<Point, 4>, 4> raised_rows{};
    for (std::size_t r = 0; r < rows; ++r) raised_rows[r] = elevate(&grid[r * columns], columns, 1);
    BezierMesh mesh;
    mesh.us = {0.0, 1.0};
    mesh.vs = {0.0, 1.0};
    mesh.points.resize(16);
    for (std::size_t c = 0; c < 4; ++c) {
        std::array<Point, 4> column_points{};
        for (std::size_t r = 0; r < rows; ++r) column_points[r] = raised_rows[r][c];
        const auto col = elevate(column_points.data(), rows, 1);
        for (std::size_t r = 0; r < 4; ++r) mesh.points[r * 4 + c] = col[r];
    }
    for (const Point& p : mesh.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return mesh;
}

BezierMesh BezierMesh::fit(std::span<const double> us, std::span<const double> vs,
                           const std::function<Point(double, double)>& f) {
    lf::check_index(1, us.size());
    lf::check_index(1, vs.size());
    BezierMesh mesh;
    mesh.us.assign(us.begin(), us.end());
    mesh.vs.assign(vs.begin(), vs.end());
    const std::size_t cols = mesh.point_columns();
    mesh.points.assign(cols * mesh.point_rows(), Point{});
    for (std::size_t j = 0; j + 1 < vs.size(); ++j) {
        for (std::size_t i = 0; i + 1 < us.size(); ++i) {
            Point s[4][4];
            const double du = (us[i + 1] - us[i]) / 3.0, dv = (vs[j + 1] - vs[j]) / 3.0;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) s[r][c] = f(us[i] + c * du, vs[j] + r * dv);
            // P = A S A^T: first along the columns (u), then along the rows (v).
            Point t[4][4];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    Point acc{};
                    for (int k = 0; k < 4; ++k) acc = acc + s[r][k] * kInverseBernstein[c][k];
                    t[r][c] = acc;
                }
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    Point acc{};
                    for (int k = 0; k < 4; ++k) acc = acc + t[k][c] * kInverseBernstein[r][k];
                    mesh.points[(3 * j + r) * cols + 3 * i + c] = acc;
                }
        }
    }
    return mesh;
}

std::vector<double> BezierMesh::uniform_knots(std::uint32_t count) {
    const std::uint32_t n = count < 1 ? 1 : (count > 64 ? 64 : count);
    std::vector<double> k(n + 1);
    for (std::uint32_t i = 0; i < n; ++i) k[i] = static_cast<double>(i) / n;
    k[n] = 1.0;
    return k;
}

BezierMesh BezierMesh::identity(const Bounds& box, std::uint32_t columns, std::uint32_t rows) {
    const auto u = uniform_knots(columns), v = uniform_knots(rows);
    const double x0 = box[0], y0 = box[1], w = box[2] - box[0], h = box[3] - box[1];
    return fit(u, v, [&](double a, double b) { return Point{x0 + a * w, y0 + b * h}; });
}

Point BezierMesh::eval(double u, double v) const {
    check_shape();
    const Interval iu = find_interval(us, clamp01(u));
    const Interval iv = find_interval(vs, clamp01(v));
    const auto bu = bernstein3(iu.local), bv = bernstein3(iv.local);
    const std::size_t cols = point_columns();
    const Point* base = points.data() + 3 * iv.index * cols + 3 * iu.index;
    Point out{};
    for (int r = 0; r < 4; ++r) {
        Point row{};
        for (int c = 0; c < 4; ++c) row = row + base[r * cols + c] * bu[c];
        out = out + row * bv[r];
    }
    return out;
}

Point BezierMesh::invert(Point target) const {
    double best = std::numeric_limits<double>::max();
    double u = 0.5, v = 0.5;
    for (int j = 0; j <= 48; ++j) {
        for (int i = 0; i <= 48; ++i) {
            const double su = i / 48.0, sv = j / 48.0;
            const Point d = eval(su, sv) - target;
            const double dist = d.x * d.x + d.y * d.y;
            if (dist < best) {
                best = dist;
                u = su;
                v = sv;
            }
        }
    }
    constexpr double e = 1e-5;
    for (int step = 0; step < 12; ++step) {
        const Point p = eval(u, v);
        const Point ju = (eval(u + e, v) - p) * (1.0 / e);
        const Point jv = (eval(u, v + e) - p) * (1.0 / e);
        const double det = ju.x * jv.y - jv.x * ju.y;
        if (std::abs(det) < 1e-12) break;
        const Point d = target - p;
        u = clamp01(u + (jv.y * d.x - jv.x * d.y) / det);
        v = clamp01(v + (ju.x * d.y - ju.y * d.x) / det);
    }
    return {u, v};
}

bool BezierMesh::split_u(double x) {
    check_shape();
    x = clamp01(x);
    const Interval iv = find_interval(us, x);
    const double d = iv.local;
    if (!(d >= 0.01 && d <= 0.99)) return false;
    const std::size_t old_cols = point_columns(), rows = point_rows(), new_cols = old_cols + 3;
    const std::size_t at = 3 * iv.index;
    std::vector<Point> out;
    out.reserve(new_cols * rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const Point* row = points.data() + r * old_cols;
        out.insert(out.end(), row, row + at);
        const Point p0 = row[at], p1 = row[at + 1], p2 = row[at + 2], p3 = row[at + 3];
        const Point l1 = p0 + (p1 - p0) * d, m = p1 + (p2 - p1) * d, r2 = p2 + (p3 - p2) * d;
        const Point l2 = l1 + (m - l1) * d, r1 = m + (r2 - m) * d, q = l2 + (r1 - l2) * d;
        out.insert(out.end(), {p0, l1, l2, q, r1, r2});
        out.insert(out.end(), row + at + 3, row + old_cols);
    }
    points = std::move(out);
    us.insert(us.begin() + static_cast<std::ptrdiff_t>(iv.index + 1), x);
    return true;
}

bool BezierMesh::merge_u(std::size_t a) {
    check_shape();
    if (!(a > 0 && a + 1 < us.size())) return false;
    const double c = (us[a] - us[a - 1]) / (us[a + 1] - us[a - 1]);
    const double d = 1.0 - c;
    // A knot next to an interval of no width cannot be merged without dividing
    // by zero; leave such a mesh as it is.
    if (!(c > 0.0 && d > 0.0)) return false;
    const std::size_t old_cols = point_columns(), rows = point_rows(), new_cols = old_cols - 3;
    const std::size_t at = 3 * (a - 1);
    std::vector<Point> out;
    out.reserve(new_cols * rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const Point* row = points.data() + r * old_cols;
        out.insert(out.end(), row, row + at);
        const Point p0 = row[at], p1 = row[at + 1], p5 = row[at + 5], p6 = row[at + 6];
        out.insert(out.end(), {p0, (p1 - p0 * d) * (1.0 / c), (p5 - p6 * c) * (1.0 / d)});
        out.insert(out.end(), row + at + 6, row + old_cols);
    }
    points = std::move(out);
    us.erase(us.begin() + static_cast<std::ptrdiff_t>(a));
    return true;
}

void BezierMesh::transpose() {
    check_shape();
    const std::size_t cols = point_columns(), rows = point_rows();
    std::vector<Point> out(cols * rows);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c) out[c * rows + r] = points[r * cols + c];
    points = std::move(out);
    std::swap(us, vs);
}

}  // namespace lf::geom
