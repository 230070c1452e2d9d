#pragma once
// The name of every tile and blob: the BLAKE3 digest of its uncompressed
// bytes as 64 lower-case hexadecimal digits.

#include <string>
#include <string_view>

#include "format/bytes.h"

namespace lf::format {

std::string content_hash_hex(ByteView data);

// Exactly 64 characters, each 0-9 or a-f (upper-case digits are refused).
bool is_content_hash(std::string_view text);

}  // namespace lf::format
