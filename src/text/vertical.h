#pragma once
// Vertical text: the orientation class of each character and the CJK script
// of a code point.

#include <cstdint>
#include <optional>

#include "text/run_properties.h"

namespace lf::text {

enum class CjkScript : std::uint8_t { Han = 0, Kana = 1, Hangul = 2, Bopomofo = 3 };

std::optional<CjkScript> cjk_script_of(char32_t c);
VerticalClass vertical_class_of(char32_t c);

// Closing and opening CJK punctuation, compressed when adjacent in a column.
bool is_cjk_closing(char32_t c);
bool is_cjk_opening(char32_t c);

}  // namespace lf::text
