#pragma once
// Small path builders shared by the vector tests.

#include <initializer_list>
#include <numeric>
#include <vector>

#include "doc/path.h"

namespace lf::vector::testing {

inline doc::Subpath polygon(std::initializer_list<geom::Point> pts, doc::PathOp op = doc::PathOp::Combine,
                            bool closed = true) {
    doc::Subpath sp;
    sp.closed = closed;
    sp.op = op;
    for (const auto& p : pts) sp.knots.push_back(doc::Knot::corner(p));
    return sp;
}

inline doc::Subpath box(double x0, double y0, double x1, double y1, doc::PathOp op = doc::PathOp::Combine) {
    return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, op);
}

inline doc::Path path_of(std::vector<doc::Subpath> subpaths, doc::FillRule rule = doc::FillRule::NonZero,
                         bool inverted = false) {
    doc::Path p;
    p.subpaths = std::move(subpaths);
    p.fill_rule = rule;
    p.inverted = inverted;
    return p;
}

inline double sum(const std::vector<float>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

}  // namespace lf::vector::testing
