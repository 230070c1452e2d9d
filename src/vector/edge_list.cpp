#include "vector/edge_list.h"

#include <algorithm>
#include <cmath>

#include "vector/flatten.h"
#include "vector/sort.h"

namespace lf::vector {

void EdgeList::add_group(std::span<const Polyline> polylines, doc::PathOp op, doc::FillRule fill_rule) {
    const auto index = static_cast<std::uint32_t>(groups.size());
    groups.push_back({fill_rule, op});
    if (op != doc::PathOp::Combine && index > 0) all_union = false;

    for (const Polyline& poly : polylines) {
        const std::size_t n = poly.size();
        if (n < 2) continue;
        for (std::size_t k = 0; k < n; ++k) {
            const geom::Point a = poly[k], b = poly[(k + 1) % n];
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
            if (!bounds) bounds = std::array<double, 4>{a.x, a.y, a.x, a.y};
            auto& bx = *bounds;
            bx[0] = std::min({bx[0], a.x, b.x});
            bx[1] = std::min({bx[1], a.y, b.y});
            bx[2] = std::max({bx[2], a.x, b.x});
            bx[3] = std::max({bx[3], a.y, b.y});
            if (a.y == b.y) continue;
            const bool down = a.y < b.y;
            const geom::Point top = down ? a : b, bottom = down ? b : a;
            edges.push_back({top.x, top.y, bottom.y, (bottom.x - top.x) / (bottom.y - top.y), down ? 1 : -1, index});
        }
    }
    stable_sort_by(edges, [](const Edge& e) { return e.y_top; });
}

EdgeList flatten_path(const doc::Path& path, double tolerance) {
    EdgeList list;
    list.inverted = path.inverted;
    std::vector<Polyline> component;
    doc::PathOp component_op = doc::PathOp::Combine;
    bool open = false;
    const auto finish = [&] {
        if (open) list.add_group(component, component_op, path.fill_rule);
        component.clear();
    };
    for (std::size_t i = 0; i < path.subpaths.size(); ++i) {
        const doc::Subpath& sp = path.subpaths[i];
        if (!(i > 0 && sp.op == doc::PathOp::Join)) {
            finish();
            component_op = i == 0 ? doc::PathOp::Combine : sp.op;
            open = true;
        }
        component.push_back(flatten_subpath(sp, tolerance).points);
    }
    finish();
    return list;
}

}  // namespace lf::vector
