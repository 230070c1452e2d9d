#pragma once
// The flattened, fill-ready form of a path: straight non-horizontal edges in
// groups, each group with its fill rule and the operation that combines it with
// the groups before it, plus the path's inversion. Built once, then read
// (concurrently) by the coverage scan.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/reflect.h"
#include "doc/path.h"
#include "geom/point.h"

namespace lf::vector {

struct Edge {
    double x_top = 0;     // x at the upper end (smaller y)
    double y_top = 0;
    double y_bottom = 0;  // always greater than y_top
    double slope = 0;     // change of x per unit of y
    std::int32_t direction = 1;  // +1 when the polygon runs downward along the edge, -1 upward
    std::uint32_t group = 0;
    bool operator==(const Edge&) const = default;
};
LF_REFLECT(Edge, x_top, y_top, y_bottom, slope, direction, group)

struct EdgeGroup {
    doc::FillRule fill_rule = doc::FillRule::NonZero;
    // How this group combines with the groups before it (unused for the first).
    doc::PathOp op = doc::PathOp::Combine;
    bool operator==(const EdgeGroup&) const = default;
};
LF_REFLECT(EdgeGroup, fill_rule, op)

using Polyline = std::vector<geom::Point>;

struct EdgeList {
    // min x, min y, max x, max y over the end points of every finite edge added,
    // horizontal ones included.
    std::optional<std::array<double, 4>> bounds;
    // Sorted by y_top (stable) after every group.
    std::vector<Edge> edges;
    std::vector<EdgeGroup> groups;
    // The region is the complement of the combined groups.
    bool inverted = false;
    // True while every group after the first combines with Combine.
    bool all_union = true;

    // Appends a group whose polylines are each taken as a closed polygon.
    // Edges touching a non-finite coordinate are skipped; horizontal edges only
    // widen the bounds.
    void add_group(std::span<const Polyline> polylines, doc::PathOp op, doc::FillRule fill_rule);

    bool operator==(const EdgeList&) const = default;
};
LF_REFLECT(EdgeList, bounds, edges, groups, inverted, all_union)

// The path's subpaths as edge groups: a subpath whose op is Join continues the
// group of the subpath before it, every other subpath starts a group combined
// by its own op (the first group by Combine). Open subpaths are closed by a
// straight edge. Every caller fills at tolerance 0.01.
EdgeList flatten_path(const doc::Path& path, double tolerance);

inline constexpr double kFillTolerance = 0.01;

}  // namespace lf::vector
