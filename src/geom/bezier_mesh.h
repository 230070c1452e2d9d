#pragma once
// Bicubic Bezier meshes over the unit parameter square: the surface of a custom
// warp and the common editable form of every warp.
//
// `us` and `vs` are the knot vectors along u (horizontal) and v (vertical):
// non-decreasing, from 0 to 1, at least two values each. With nu = us.size() - 1
// patch columns and nv = vs.size() - 1 patch rows, `points` holds
// (3nu + 1) x (3nv + 1) control points row-major, row index along v (row 0 is
// the top edge). Patch (i, j) uses rows 3j..3j+3 and columns 3i..3i+3; rows and
// columns whose index is a multiple of 3 lie on knot lines, the others are
// handles. Neighbouring patches share their common row or column.
//
// Every operation assumes these invariants; a mesh that breaks them is a
// programming error and stops with an index failure. Callers that take meshes
// from outside check them first (`BezierMesh::is_well_formed`).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/reflect.h"
#include "geom/point.h"

namespace lf::geom {

// An axis-aligned box in document pixels: x0, y0, x1, y1.
using Bounds = std::array<double, 4>;

struct BezierMesh {
    std::vector<double> us;
    std::vector<double> vs;
    std::vector<Point> points;

    // Patch columns and rows (0 for a mesh without knots).
    std::size_t patch_columns() const { return us.empty() ? 0 : us.size() - 1; }
    std::size_t patch_rows() const { return vs.empty() ? 0 : vs.size() - 1; }
    // Control points per row (3nu + 1) and control rows (3nv + 1).
    std::size_t point_columns() const { return 3 * patch_columns() + 1; }
    std::size_t point_rows() const { return 3 * patch_rows() + 1; }
    const Point& point(std::size_t row, std::size_t column) const { return points[row * point_columns() + column]; }

    // True when both knot vectors have at least two values, are non-decreasing,
    // start at 0 and end at 1, and the point count matches them.
    bool is_well_formed() const;

    // One patch from a row-major grid of 2..4 columns by 2..4 rows: shorter rows
    // and columns are raised to cubics (degree elevation). No mesh for other
    // sizes, a point count that is not columns x rows, or non-finite points.
    static std::optional<BezierMesh> from_control_grid(std::size_t columns, std::size_t rows,
                                                       std::span<const Point> grid);

    // The mesh on the given knot vectors whose every patch interpolates
    // f(u, v) at the thirds of the patch. f is called 16 times per patch, patch
    // rows top to bottom, patches left to right, samples row by row.
    static BezierMesh fit(std::span<const double> us, std::span<const double> vs,
                          const std::function<Point(double, double)>& f);

    // The knots of `count` equal patches (count clamped to 1..64): 0, 1/n, ..., 1.
    static std::vector<double> uniform_knots(std::uint32_t count);
    // columns x rows equal patches (each count clamped to 1..64) mapping the unit
    // square onto the box without distortion.
    static BezierMesh identity(const Bounds& box, std::uint32_t columns, std::uint32_t rows);

    // The surface at (u, v); both are clamped to 0..1. A knot value belongs to
    // the interval that ends there. Allocation-free.
    Point eval(double u, double v) const;

    // The parameters (x = u, y = v, both in 0..1) whose image is closest to the
    // target: a 49 x 49 sample search refined by up to 12 Newton steps.
    Point invert(Point target) const;

    // Inserts the knot u (clamped to 0..1) by splitting every control row's
    // segment there; the surface does not change. Refuses (false, unchanged)
    // when the new knot would lie within 1% of an interval's width from a knot.
    bool split_u(double u);

    // Removes the interior knot us[index], rebuilding the merged segment's
    // handles from the outer handles (the exact inverse of a split). Refuses
    // (false, unchanged) for the end knots and for a knot whose neighbouring
    // interval has no width.
    bool merge_u(std::size_t index);

    // Exchanges u and v: swaps the knot vectors and transposes the point grid.
    void transpose();

    bool operator==(const BezierMesh&) const = default;

private:
    void check_shape() const;
};
LF_REFLECT(BezierMesh, us, vs, points)

// Cubic Bernstein weights B0..B3 at t.
constexpr std::array<double, 4> bernstein3(double t) {
    const double s = 1.0 - t;
    return {s * s * s, 3.0 * s * s * t, 3.0 * s * t * t, t * t * t};
}

}  // namespace lf::geom
