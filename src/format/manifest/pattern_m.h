#pragma once
// Stored form of a document pattern: its id and name, the cell size and the
// pixels as a surface record. Every key is required.

#include <cstdint>
#include <string>

#include "core/reflect.h"
#include "format/manifest/surface_m.h"

namespace lf::format::manifest {

struct PatternM {
    std::string id;
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    SurfaceM surface;
    bool operator==(const PatternM&) const = default;
};
LF_REFLECT(PatternM, id, name, width, height, surface)

}  // namespace lf::format::manifest
