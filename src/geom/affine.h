#pragma once
// 2D affine transforms: m = (a, b, c, d, e, f) sends (x, y) to
// (a x + c y + e, b x + d y + f).

#include <array>

#include "core/reflect.h"
#include "geom/point.h"

namespace lf::geom {

struct Affine {
    std::array<double, 6> m{1, 0, 0, 1, 0, 0};

    static constexpr Affine identity() { return {}; }
    static constexpr Affine translate(double tx, double ty) { return {{1, 0, 0, 1, tx, ty}}; }
    static constexpr Affine scale(double sx, double sy) { return {{sx, 0, 0, sy, 0, 0}}; }

    constexpr Point apply(Point p) const { return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]}; }

    // This transform first, then `o`.
    constexpr Affine then(const Affine& o) const {
        const auto& s = m;
        const auto& t = o.m;
        return {{t[0] * s[0] + t[2] * s[1], t[1] * s[0] + t[3] * s[1], t[0] * s[2] + t[2] * s[3],
                 t[1] * s[2] + t[3] * s[3], t[0] * s[4] + t[2] * s[5] + t[4], t[1] * s[4] + t[3] * s[5] + t[5]}};
    }

    constexpr bool operator==(const Affine&) const = default;
};
LF_REFLECT(Affine, m)

}  // namespace lf::geom
