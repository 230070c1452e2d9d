#include "format/content_hash.h"

#include "format/blake3.h"

namespace lf::format {

std::string content_hash_hex(ByteView data) { return to_hex(blake3(data)); }

bool is_content_hash(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace lf::format
