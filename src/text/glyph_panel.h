#pragma once
// The characters a face can show, for the Glyphs panel.

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/font_library.h"

namespace lf::text {

// Code points of the nearest face's character map, ascending, without
// controls, white space other than U+0020, variation selectors or repeats;
// empty when the family is unknown or its font unreadable.
// The face the panel shows: nearest weight, 10000 more for the other style,
// the first on equal scores; nullptr for an unknown family.
const FontFace* glyph_panel_face(const FontLibrary& library, std::string_view family, std::uint16_t weight, bool italic);

std::vector<char32_t> glyph_panel_data(FontLibrary& library, std::string_view family, std::uint16_t weight, bool italic);

}  // namespace lf::text
