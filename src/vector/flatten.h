#pragma once
// Subpaths as polylines: every cubic segment of a subpath becomes straight
// pieces, and each point remembers whether it is a knot position (a vertex) or
// only samples a curve, which the stroke outliner and the dasher need.

#include <vector>

#include "core/reflect.h"
#include "doc/path.h"
#include "geom/point.h"

namespace lf::vector {

struct FlatSubpath {
    std::vector<geom::Point> points;
    // One per point: true at knot positions and at the ends of straight segments.
    std::vector<bool> vertex_flags;
    bool closed = false;
    bool operator==(const FlatSubpath&) const = default;
};
LF_REFLECT(FlatSubpath, points, vertex_flags, closed)

// The polyline of one subpath. Straight segments add only their end point;
// curves are sampled uniformly in their parameter, densely enough for the
// tolerance (in pixels), with at most 65536 samples per segment. A closed
// subpath whose last point falls on its first does not repeat it.
FlatSubpath flatten_subpath(const doc::Subpath& subpath, double tolerance);

// flatten_subpath for every subpath of the path, in order.
std::vector<FlatSubpath> flatten_subpaths(const doc::Path& path, double tolerance);

}  // namespace lf::vector
