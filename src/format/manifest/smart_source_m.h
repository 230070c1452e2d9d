#pragma once
// Where a smart object's file is: embedded in the bundle (a blob named by its
// hash) or linked (a path kept as text; reading a bundle never opens it).
// Tagged by "kind": {"kind": "embedded", "file_name": ..., "blob": ...} or
// {"kind": "linked", "path": ...}.

#include <string>
#include <variant>

#include "core/reflect.h"
#include "records/record.h"

namespace lf::format::manifest {

struct EmbeddedSourceM {
    std::string file_name;
    // Hash of the blob holding the file's bytes.
    std::string blob;
    bool operator==(const EmbeddedSourceM&) const = default;
};
LF_REFLECT(EmbeddedSourceM, file_name, blob)

struct LinkedSourceM {
    std::string path;
    bool operator==(const LinkedSourceM&) const = default;
};
LF_REFLECT(LinkedSourceM, path)

struct SmartSourceM : std::variant<EmbeddedSourceM, LinkedSourceM> {
    using variant::variant;
};
LF_JSON_TAGGED(SmartSourceM, "kind", fields<EmbeddedSourceM>("embedded"), fields<LinkedSourceM>("linked"))

}  // namespace lf::format::manifest
