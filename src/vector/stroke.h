#pragma once
// Stroke outlining: the stroked area of a path as polygons whose union (by the
// non-zero rule) is the stroke. Each flattened subpath is cut into runs of
// straight pieces; a run becomes one polygon, every joint between runs gets a
// join polygon (miter, bevel or round fan) and every open end a cap polygon.
// All polygons share one orientation, so no polygon clipping is needed.

#include <span>
#include <vector>

#include "core/reflect.h"
#include "doc/path.h"
#include "geom/point.h"
#include "vector/edge_list.h"
#include "vector/flatten.h"

namespace lf::vector {

struct StrokeGeometry {
    std::vector<double> dashes;  // dash and gap lengths in pixels; may be empty
    double width = 1;            // pixels
    double miter_limit = 4;      // at least 1: largest miter length / width
    double dash_offset = 0;      // pixels
    doc::LineCap cap = doc::LineCap::Butt;
    doc::LineJoin join = doc::LineJoin::Miter;
    bool operator==(const StrokeGeometry&) const = default;
};
LF_REFLECT(StrokeGeometry, dashes, width, miter_limit, dash_offset, cap, join)

using Polygon = std::vector<geom::Point>;

// The stroke of a path as one Combine / NonZero group, not inverted. Curves are
// flattened at a tenth of the width (between 0.001 and 4 x tolerance); round
// joins, caps and dots follow the rasterising tolerance itself.
EdgeList stroke_path(const doc::Path& path, const StrokeGeometry& geometry, double tolerance);

// The outline polygons of flattened subpaths (dashed when some dash is above 0).
// Nothing for a width that is not a positive finite number.
std::vector<Polygon> stroke_polylines(std::span<const FlatSubpath> subpaths, const StrokeGeometry& geometry,
                                      double tolerance);

// Cuts a polyline into the open pieces of the dash pattern (an odd-length
// pattern is repeated twice). A pattern summing to at most 1e-9 returns the
// polyline itself. The walk stops after 10,000,000 steps per polyline.
std::vector<FlatSubpath> dash_polyline(const FlatSubpath& flat, std::span<const double> dashes, double offset);

// Appends the runs, joins and caps of one polyline to `out`.
void stroke_polyline(const FlatSubpath& flat, const StrokeGeometry& geometry, double tolerance,
                     std::vector<Polygon>& out);

// Appends the polygon with a positive shoelace sum (reversing it if needed);
// drops it when its area is below 1e-12.
void add_outline_polygon(std::vector<Polygon>& out, Polygon polygon);

// A polygon of at least 8 vertices with the disc's area, starting on the +x axis.
Polygon circle_polygon(geom::Point centre, double radius, double tolerance);

// Appends the cap at an end point facing the outward unit direction, if any.
void cap_polygon(std::vector<Polygon>& out, geom::Point point, geom::Point direction, double hw, doc::LineCap cap,
                 double tolerance);

}  // namespace lf::vector
