#include "text/glyph_transform.h"

#include <cmath>
#include <numbers>

namespace lf::text {

geom::Affine glyph_transform(const TextLayout& layout, const PlacedGlyph& g, float skew_degrees) {
    const double x = g.x, y = g.y;
    if (g.style >= layout.styles.size()) return {{1, 0, 0, -1, x, y}};
    const auto& st = layout.styles[g.style];
    const double hs = st.horizontal_scale > 0 ? st.horizontal_scale : 1.0;
    const double vs = st.vertical_scale > 0 ? st.vertical_scale : 1.0;
    const double angle = static_cast<double>(skew_degrees) + (st.faux_italic ? 12.0 : 0.0);
    const double t = std::tan(angle * std::numbers::pi / 180.0);
    const double s = static_cast<double>(st.baseline_shift_pt) * layout.scale;
    switch (g.kind) {
        case GlyphKind::Upright: return {{hs, 0, t * vs, -vs, x + s, y}};
        case GlyphKind::Sideways: return {{0, hs, vs, t * vs, x + s, y}};
        case GlyphKind::OnPath: {
            const double co = g.cos, si = g.sin;
            return {{hs * co, hs * si, t * vs * co + vs * si, t * vs * si - vs * co, x + si * s, y - co * s}};
        }
        case GlyphKind::Horizontal:
        default: return {{hs, 0, t * vs, -vs, x, y - s}};
    }
}

}  // namespace lf::text
