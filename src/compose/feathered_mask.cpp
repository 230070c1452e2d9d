#include "compose/feathered_mask.h"

namespace lf::compose {

// MASK SEAM: feathering not built yet.
std::optional<raster::Surface> render_layer_pixels(const doc::Layer&, const geom::Rect&) { return std::nullopt; }

}  // namespace lf::compose
