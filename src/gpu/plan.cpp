#include "gpu/plan.h"

namespace lf::gpu {

const raster::Surface& surface_of(const SurfaceRef& ref) {
    if (const auto* p = std::get_if<const raster::Surface*>(&ref)) return **p;
    return *std::get<std::shared_ptr<const raster::Surface>>(ref);
}

}  // namespace lf::gpu
