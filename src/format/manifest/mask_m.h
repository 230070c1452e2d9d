#pragma once
// Stored form of a raster layer mask (also a smart object's filter mask).
// Every member is required; the array form is [surface, enabled, linked,
// density, feather].

#include "core/reflect.h"
#include "format/manifest/surface_m.h"

namespace lf::format::manifest {

struct MaskM {
    SurfaceM surface;
    bool enabled = true;
    bool linked = true;
    // 0 (no effect) to 1 (full).
    float density = 1;
    // Edge feather radius in pixels.
    float feather = 0;
    bool operator==(const MaskM&) const = default;
};
LF_REFLECT(MaskM, surface, enabled, linked, density, feather)

}  // namespace lf::format::manifest
