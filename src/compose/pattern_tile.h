#pragma once
// Pattern tiles as the compositor paints them: a document pattern converted
// to premultiplied RGBA f32, sampled bilinearly with wrap-around, and laid
// over document pixels through a placement (origin, rotation, scale). Pattern
// fills, pattern overlays, pattern strokes and glows and bevel textures all
// sample tiles this way.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "compose/psblend.h"
#include "geom/rect.h"

namespace lf::compose {
namespace pattern {

struct Tile {
    // Premultiplied red, green, blue, alpha; exactly width * height, row-major.
    std::vector<std::array<float, 4>> pixels;
    std::int64_t width = 0;
    std::int64_t height = 0;

    // The straight colour at tile coordinates (u, v): the four surrounding
    // pixels (wrapped by the tile's size) weighted bilinearly in premultiplied
    // form and divided back by the alpha; transparent where the alpha weight
    // is 0. Pixel i lies at coordinate i (its corner, not its centre).
    Pixel sample(double u, double v) const;
};

struct Placement {
    double ox = 0, oy = 0;  // where tile coordinate (0, 0) lies, in document pixels
    double cos = 1, sin = 0;
    double inv_scale = 1;

    // Tile coordinates of the document pixel whose top-left corner is (x, y).
    std::array<double, 2> map(double x, double y) const {
        const double dx = x - ox, dy = y - oy;
        return {(cos * dx - sin * dy) * inv_scale, (dx * sin + dy * cos) * inv_scale};
    }
};

// The rectangle's pixels, row-major, straight RGBA (none for an empty rectangle).
std::vector<Pixel> render(const Tile& tile, const Placement& placement, const geom::Rect& rect);

}  // namespace pattern

// Finds a pattern tile by id and name (the composite call's pattern cache);
// null when the document has no such pattern or it has no pixels.
using PatternLookup = std::function<std::shared_ptr<const pattern::Tile>(std::string_view id, std::string_view name)>;

// Where textures of an effect region sit in the document: the document
// position of the region's top-left pixel and the layer's pattern origin.
struct TexturePlacement {
    std::int32_t x0 = 0, y0 = 0;
    double origin_x = 0, origin_y = 0;
};

}  // namespace lf::compose
