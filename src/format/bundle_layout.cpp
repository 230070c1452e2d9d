#include "format/bundle_layout.h"

namespace lf::format {

std::string tile_entry_name(std::string_view hash) {
    std::string name;
    name.reserve(6 + hash.size() + 4);
    name.append("tiles/").append(hash).append(".zst");
    return name;
}

std::string blob_entry_name(std::string_view hash) {
    std::string name;
    name.reserve(6 + hash.size() + 4);
    name.append("blobs/").append(hash).append(".zst");
    return name;
}

}  // namespace lf::format
