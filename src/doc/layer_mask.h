#pragma once
// The raster layer mask: a Grayscale U8 surface whose values scale the layer's
// alpha (1.0 shows, 0.0 hides), with a density and a feather radius. Outside
// every tile the mask has its default value, so its extent is unbounded.

#include <string>
#include <vector>

#include "geom/rect.h"
#include "raster/surface.h"

namespace lf::doc {

struct LayerMask {
    raster::Surface surface{color::kGray8};
    // How strongly the mask hides: 1 fully, 0 not at all.
    float density = 1;
    // Feather radius in pixels, applied by the compositor.
    float feather = 0;
    // A disabled mask shows the whole layer.
    bool enabled = true;
    // Moves with the layer's pixels.
    bool linked = true;

    // An empty mask showing everything (default value 1.0).
    static LayerMask reveal_all();
    // An empty mask hiding everything (default value 0.0).
    static LayerMask hide_all();

    // One value per pixel of `rect`, row by row, into `out` (storage reused):
    // 1.0 everywhere when disabled; otherwise the surface's first channel with
    // density d < 1 applied as 1 - (1 - v) * d. Feather is not applied.
    void values_in(const geom::Rect& rect, std::vector<float>& out) const;

    // Storage equality of the surface, numeric equality of the rest.
    bool operator==(const LayerMask&) const = default;
};

// Fields in order, the surface by its digest.
void lf_describe(std::string& out, const LayerMask& mask);

}  // namespace lf::doc
