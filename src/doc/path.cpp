#include "doc/path.h"

#include <cmath>

namespace lf::doc {

std::vector<CubicSegment> Subpath::segments() const {
    std::vector<CubicSegment> out;
    const std::size_t n = knots.size();
    if (n < 2) return out;
    const std::size_t count = closed ? n : n - 1;
    out.reserve(count);
    for (std::size_t i = 1; i <= count; ++i) {
        const Knot& a = knots[i - 1];
        const Knot& b = knots[i % n];
        out.push_back({a.anchor, a.out_ctrl, b.in_ctrl, b.anchor});
    }
    return out;
}

bool Path::has_knots() const {
    for (const auto& sp : subpaths)
        if (!sp.knots.empty()) return true;
    return false;
}

std::optional<PathBounds> Path::bounds() const {
    std::optional<PathBounds> box;
    // std::fmin/fmax return the number when one argument is NaN, so NaN
    // coordinates leave the running values unchanged.
    auto extend = [&](const geom::Point& p) {
        box->x0 = std::fmin(box->x0, p.x);
        box->y0 = std::fmin(box->y0, p.y);
        box->x1 = std::fmax(box->x1, p.x);
        box->y1 = std::fmax(box->y1, p.y);
    };
    for (const auto& sp : subpaths) {
        for (const auto& k : sp.knots) {
            if (!box) box = PathBounds{k.anchor.x, k.anchor.y, k.anchor.x, k.anchor.y};
            extend(k.anchor);
            extend(k.in_ctrl);
            extend(k.out_ctrl);
        }
    }
    return box;
}

Path Path::transformed(const geom::Affine& t) const {
    Path out = *this;
    for (auto& sp : out.subpaths) {
        for (auto& k : sp.knots) {
            k.anchor = t.apply(k.anchor);
            k.in_ctrl = t.apply(k.in_ctrl);
            k.out_ctrl = t.apply(k.out_ctrl);
        }
    }
    return out;
}

std::string_view live_shape_kind(const LiveShape& shape) {
    static constexpr std::string_view names[] = {"rect", "ellipse", "polygon", "line"};
    return names[shape.index()];
}

}  // namespace lf::doc
