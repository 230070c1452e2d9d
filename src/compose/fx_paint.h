#pragma once
// Painting of layer effects: an effect's paint (a solid colour, a gradient or
// a pattern) laid into the straight-alpha RGBA pixels of an effect region
// through a per-pixel coverage, in a blend mode and at an opacity; glows,
// whose gradient runs along the glow's own strength; and the colour an
// effect paints with (on ink plates of CMYK documents, the plate's inverted
// inks). Pixels whose coverage x opacity is not above 0 are never touched.

#include <array>
#include <span>
#include <string_view>

#include "color/color.h"
#include "compose/pattern.h"
#include "compose/psblend.h"
#include "doc/effects.h"
#include "geom/rect.h"

namespace lf::compose {
class PatternCache;
}

namespace lf::compose::effects {

using color::BlendMode;

// Where an effect region's paint is laid out.
struct PaintPlace {
    geom::Rect frame;   // the layer frame: gradients aligned with the layer
    geom::Rect canvas;  // the document canvas: gradients that are not
    std::array<double, 2> pattern_origin{0, 0};
    geom::Rect region;  // the pixels of the target, row-major
};

// The RGB an effect paints a document colour with: plate 0 sRGB (Lab from its
// stored components without clamping), plate 1 (1 - C, 1 - M, 1 - Y), plate 2
// (1 - K) x 3, inks taken from a CMYK colour directly and from the sRGB of any
// other. The colour's alpha is never used.
Rgb effect_rgb(const color::Color& color);

// target = composite(mode, target, (rgb, coverage x opacity), 1) wherever
// coverage x opacity > 0.
void paint_color(std::span<Pixel> target, std::span<const float> coverage, const Rgb& rgb, BlendMode mode,
                 float opacity);

// The paint laid through the coverage. Patterns are placed at the pattern
// origin, unrotated, at 1 / scale (scale 1 for scales not above 0.001);
// gradients in the layer frame (align) or the canvas.
void paint(std::span<Pixel> target, std::span<const float> coverage, const doc::FxPaint& fx_paint,
           const PaintPlace& place, BlendMode mode, float opacity, const PatternCache* patterns);

// A pattern tile laid through the coverage; nothing without a tile. The
// pixel's corner, not its centre, maps into the tile.
void paint_pattern(std::span<Pixel> target, std::span<const float> coverage, const pattern::Tile* tile,
                   const pattern::Placement& placement, const geom::Rect& region, BlendMode mode, float opacity);
// The same with the tile looked up by id and name.
void paint_pattern(std::span<Pixel> target, std::span<const float> coverage, const PatternCache* patterns,
                   std::string_view id, std::string_view name, const pattern::Placement& placement,
                   const geom::Rect& region, BlendMode mode, float opacity);

// An outer or inner glow: colour and pattern paints as `paint`; a gradient
// glow takes t = 1 - coverage along the gradient at strength
// min(coverage / range^2, 1) x opacity.
void paint_glow(std::span<Pixel> target, std::span<const float> coverage, const doc::Glow& glow,
                const PaintPlace& place, const PatternCache* patterns);

}  // namespace lf::compose::effects
