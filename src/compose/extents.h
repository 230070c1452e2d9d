#pragma once
// Cheap answers about a layer without rendering it: where it can paint,
// whether it paints anything in a rectangle, whether everything outside its
// stored tiles is transparent, and whether a fill layer hides everything
// below it. The compositor skips layers per tile with them; the GPU planner
// and the canvas ask the same questions.

#include <optional>

#include "color/pixel_format.h"
#include "doc/layer.h"
#include "doc/path.h"
#include "geom/rect.h"

namespace lf::compose {

// The bounds of the layer's own pixels (effects not included): a group's
// visible children united (an artboard's rectangle), a fill's `rect` itself,
// nothing for an adjustment, the revealed bounds of a raster or cached
// raster; a filled shape with enabled effects and no outward stroke adds its
// path bounds.
geom::Rect render_bounds(const doc::Layer& layer, const geom::Rect& rect);

// Where the layer, effects included, can paint inside `clip`; none when that
// cannot be bounded (something paints outside its tiles).
std::optional<geom::Rect> bounds_with_children(const doc::Layer& layer, const geom::Rect& clip);

// True when everything outside the layer's stored tiles is transparent.
bool transparent_outside_tiles(const doc::Layer& layer);

// True when the layer paints nothing inside `rect` (groups, adjustments and
// fills are never empty).
bool is_empty_in(const doc::Layer& layer, const geom::Rect& rect);

// True when the layer is a fill that hides everything below it in a document
// of `mode`.
bool fill_is_opaque(const doc::Layer& layer, color::ColorMode mode);

// The path's bounds floored to whole pixels, (floor x0, floor y0, floor x1,
// floor y1), each saturated to 32 bits (NaN as 0); none without knots.
std::optional<geom::Rect> floored_path_bounds(const doc::Path& path);

// The layer's style is switched on with at least one enabled effect.
inline bool has_enabled_effects(const doc::Layer& layer) { return layer.effects.any_enabled(); }

}  // namespace lf::compose
