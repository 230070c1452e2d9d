#pragma once
// The stored content of a shape layer: fill, rendered cache (a surface
// record), kept PSD data (a blob key), path, stroke and live-shape parameters.
// Every key is written (absent values as null). Reading: no key is required;
// `path` defaults to the empty path; in the array form `fill`, `cache` and
// `psd_raw` must be there.

#include <optional>
#include <string>

#include "core/reflect.h"
#include "doc/fill_json.h"
#include "doc/path_json.h"
#include "format/manifest/surface_m.h"
#include "records/record.h"

namespace lf::format::manifest {

struct ShapeContentM {
    std::optional<doc::Fill> fill;
    std::optional<SurfaceM> cache;
    std::optional<std::string> psd_raw;
    doc::Path path;
    std::optional<doc::ShapeStroke> stroke;
    std::optional<doc::LiveShape> live;
    bool operator==(const ShapeContentM&) const = default;
};
LF_REFLECT(ShapeContentM, fill, cache, psd_raw, path, stroke, live)
LF_RECORD_JSON(ShapeContentM, field(&Self::path).defaulted(), field(&Self::stroke).defaulted(),
               field(&Self::live).defaulted())

}  // namespace lf::format::manifest
