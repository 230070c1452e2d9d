#pragma once
// Vector geometry held by the document: paths of cubic Bezier subpaths, the
// vector mask of a layer, the parameters a live shape was drawn from and the
// stroke of a shape layer. Coordinates are f64 document pixels, x to the right,
// y downward. Flattening, rasterising, stroking and turning a live shape into a
// path belong to the vector library; this file holds the records and the three
// operations that need nothing but the records.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "core/reflect.h"
#include "doc/fill.h"
#include "geom/affine.h"
#include "geom/point.h"

namespace lf::doc {

// One anchor of a subpath with the control points of the segments arriving at
// it (`in_ctrl`) and leaving it (`out_ctrl`). A corner without handles has both
// control points on the anchor.
struct Knot {
    geom::Point anchor;
    geom::Point in_ctrl;
    geom::Point out_ctrl;
    bool smooth = false;

    static constexpr Knot corner(geom::Point p) { return {p, p, p, false}; }
    bool operator==(const Knot&) const = default;
};
LF_REFLECT(Knot, anchor, in_ctrl, out_ctrl, smooth)

// How a subpath combines with the subpaths before it; Join continues the
// component of the subpath before it.
enum class PathOp : std::uint8_t { Combine, Subtract, Intersect, Exclude, Join };
LF_ENUM(PathOp, Combine, Subtract, Intersect, Exclude, Join)

// Start anchor, first control point, second control point, end anchor.
using CubicSegment = std::array<geom::Point, 4>;

struct Subpath {
    // The last knot joins back to the first.
    bool closed = false;
    std::vector<Knot> knots;
    PathOp op = PathOp::Combine;

    // The cubic segments in knot order: n - 1 for an open subpath of n knots,
    // n for a closed one (the closing segment last); none below two knots.
    std::vector<CubicSegment> segments() const;
    bool operator==(const Subpath&) const = default;
};
LF_REFLECT(Subpath, closed, knots, op)

enum class FillRule : std::uint8_t { NonZero, EvenOdd };
LF_ENUM(FillRule, NonZero, EvenOdd)

// A box of f64 coordinates: (min x, min y, max x, max y).
struct PathBounds {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    bool operator==(const PathBounds&) const = default;
};
LF_REFLECT(PathBounds, x0, y0, x1, y1)

struct Path {
    std::vector<Subpath> subpaths;
    FillRule fill_rule = FillRule::NonZero;
    // The path covers what lies outside its shapes.
    bool inverted = false;

    // True when some subpath has a knot.
    bool has_knots() const;
    // The box of every anchor and control point (not the tight extent of the
    // curves); none without knots. NaN coordinates are passed over. Ignores
    // `fill_rule` and `inverted`.
    std::optional<PathBounds> bounds() const;
    // A copy with every anchor and control point mapped through `t`.
    Path transformed(const geom::Affine& t) const;
    bool operator==(const Path&) const = default;
};
LF_REFLECT(Path, subpaths, fill_rule, inverted)

// The vector mask of a layer. A disabled mask hides nothing; an enabled mask
// whose path has no knot reveals everything, or hides everything when the path
// is inverted ("Hide All" is an inverted empty path).
struct VectorMask {
    Path path;
    bool enabled = true;
    // Moves together with the layer.
    bool linked = true;
    // Strength 0..1; applied only when enabled and below 1, negative as 0.
    float density = 1;
    // Feather radius in pixels.
    float feather = 0;
    bool operator==(const VectorMask&) const = default;
};
LF_REFLECT(VectorMask, path, enabled, linked, density, feather)

// ---- live shapes: the editable parameters a shape layer was drawn from ------

// Rectangle (x, y, width, height) with corner radii top-left, top-right,
// bottom-right, bottom-left.
struct LiveRect {
    std::array<double, 4> rect{0, 0, 0, 0};
    std::array<double, 4> radii{0, 0, 0, 0};
    bool operator==(const LiveRect&) const = default;
};
LF_REFLECT(LiveRect, rect, radii)

struct LiveEllipse {
    std::array<double, 4> rect{0, 0, 0, 0};
    bool operator==(const LiveEllipse&) const = default;
};
LF_REFLECT(LiveEllipse, rect)

// A polygon of `sides` corners (3..100 when drawn), a star with 2 * sides
// vertices when 0 < star_ratio < 1.
struct LivePolygon {
    std::array<double, 4> rect{0, 0, 0, 0};
    std::uint32_t sides = 5;
    double star_ratio = 1;
    bool operator==(const LivePolygon&) const = default;
};
LF_REFLECT(LivePolygon, rect, sides, star_ratio)

struct LiveLine {
    std::array<double, 2> from{0, 0};
    std::array<double, 2> to{0, 0};
    // Thickness in pixels.
    double weight = 1;
    bool operator==(const LiveLine&) const = default;
};
LF_REFLECT(LiveLine, from, to, weight)

using LiveShape = std::variant<LiveRect, LiveEllipse, LivePolygon, LiveLine>;

// The stored kind name: "rect", "ellipse", "polygon" or "line".
std::string_view live_shape_kind(const LiveShape& shape);

// ---- shape strokes ----------------------------------------------------------

// Position of a shape stroke against its outline. Not the order of the
// stroke effect's StrokePosition.
enum class StrokeAlign : std::uint8_t { Inside, Center, Outside };
LF_ENUM(StrokeAlign, Inside, Center, Outside)

enum class LineCap : std::uint8_t { Butt, Round, Square };
LF_ENUM(LineCap, Butt, Round, Square)

enum class LineJoin : std::uint8_t { Miter, Round, Bevel };
LF_ENUM(LineJoin, Miter, Round, Bevel)

// The names the stored shape records use for the same enumerations.
using StrokeCap = LineCap;
using StrokeJoin = LineJoin;

struct ShapeStroke {
    // Width in pixels.
    float width = 3;
    Fill paint = SolidFill{color::Color::rgb(0, 0, 0)};
    float opacity = 1;
    StrokeAlign align = StrokeAlign::Center;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    float miter_limit = 100;
    // Alternating dash and gap lengths in multiples of `width`; empty = solid.
    std::vector<float> dashes;
    float dash_offset = 0;

    // Only Center and Outside strokes reach outside the path.
    bool reaches_outside() const { return align != StrokeAlign::Inside; }
    bool operator==(const ShapeStroke&) const = default;
};
LF_REFLECT(ShapeStroke, width, paint, opacity, align, cap, join, miter_limit, dashes, dash_offset)

}  // namespace lf::doc
