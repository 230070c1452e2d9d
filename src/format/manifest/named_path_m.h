#pragma once
// A saved path of the document as stored: its name, the path and the blob key
// of its kept PSD record (null when none). Every key required.

#include <optional>
#include <string>

#include "core/reflect.h"
#include "doc/path_json.h"

namespace lf::format::manifest {

struct NamedPathM {
    std::string name;
    doc::Path path;
    std::optional<std::string> psd_raw;
    bool operator==(const NamedPathM&) const = default;
};
LF_REFLECT(NamedPathM, name, path, psd_raw)

}  // namespace lf::format::manifest
