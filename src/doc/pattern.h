#pragma once
// Patterns stored in a document and their look-up by id or name.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "raster/surface.h"

namespace lf::doc {

struct DocumentPattern {
    // Compared as exact byte strings.
    std::string id;
    // May carry trailing NULs and localisation keys when read from PSD or PAT files.
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    raster::Surface surface;
    bool operator==(const DocumentPattern&) const = default;
};

// The first pattern whose id equals a non-empty `id`; else, for a non-empty
// `name`, the first whose name equals it exactly; else the first whose display
// name equals the display name of `name` with ASCII letters compared without
// case. Callers with one text from the user pass it as both id and name.
const DocumentPattern* find_pattern(std::span<const DocumentPattern> patterns, std::string_view id,
                                    std::string_view name);

}  // namespace lf::doc
