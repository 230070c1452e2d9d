#pragma once
// Path builders shared by the tests of the libraries that draw the model's
// paths.

#include "doc/path.h"

namespace lf::doc::test {

// A closed path of four corner knots: (x0, y0), (x1, y0), (x1, y1), (x0, y1).
inline Path rect_path(double x0, double y0, double x1, double y1) {
    Subpath s;
    s.closed = true;
    s.knots = {Knot::corner({x0, y0}), Knot::corner({x1, y0}), Knot::corner({x1, y1}), Knot::corner({x0, y1})};
    Path p;
    p.subpaths.push_back(std::move(s));
    return p;
}

}  // namespace lf::doc::test
