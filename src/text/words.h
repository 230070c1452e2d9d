#pragma once
// Word helpers of spell checking: word ranges, apostrophes and capitals.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lf::text {

// Byte ranges of the words of a text (letters and digits; an apostrophe
// inside a word joins it when a letter follows).
std::vector<std::pair<std::uint64_t, std::uint64_t>> split_words(std::string_view text);
// U+02BC, U+2018 and U+2019 become the ASCII apostrophe.
std::string normalize_apostrophes(std::string_view text);
// One character in its full upper-case form, as UTF-8 (U+00DF gives "SS");
// the character itself when it has none.
std::string full_upper_case(char32_t c);
// The first character in its full upper-case form; the rest unchanged.
std::string capitalize_first(std::string_view text);

}  // namespace lf::text
