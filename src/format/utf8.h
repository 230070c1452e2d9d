#pragma once
// UTF-8 helpers for names that arrive as raw bytes (zip entry names, file
// names on Linux).

#include <cstddef>
#include <string>
#include <string_view>

namespace lf::format {

// Decodes bytes as UTF-8, replacing each maximal invalid subsequence by one
// U+FFFD (the Unicode recommended practice); valid input comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

// The first `count` Unicode scalar values of valid UTF-8 text.
std::string_view utf8_prefix(std::string_view text, std::size_t count);

}  // namespace lf::format
