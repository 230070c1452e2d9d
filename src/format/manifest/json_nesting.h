#pragma once
// The nesting bound of manifest.json, checked over the raw text before it is
// parsed (and over the written text before it is stored): brackets and braces
// outside strings are counted, a string's escaped bytes are skipped, stray
// closing brackets never take the depth below 0. The text is not validated.

#include <cstddef>
#include <string_view>

namespace lf::format::manifest {

// Open levels the manifest may nest.
inline constexpr std::size_t kMaxJsonNesting = 367;

// True when no point of `text` lies inside more than `limit` open arrays and
// objects.
bool json_nesting_within(std::string_view text, std::size_t limit = kMaxJsonNesting);

}  // namespace lf::format::manifest
