#pragma once
// Matching PostScript font names (as PSD and PDF files give them) to installed
// faces, and the way back from a family, weight and style to a PostScript name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/font_library.h"

namespace lf::text {

// Always answers; `exact` tells whether an installed face has that PostScript name.
PsdFontMatch match_psd_font(FontLibrary& library, std::string_view psd_name);

// The face of `family` nearest in weight, 10000 more for the other style, the
// first on equal scores; nullptr for an unknown or empty family.
const FontFace* nearest_installed_face(const FontLibrary& library, std::string_view family, std::uint16_t weight,
                                       bool italic);

// The PostScript name of the nearest face (named instances of variable fonts
// included); absent when no face is close enough.
std::optional<std::string> postscript_name_for(FontLibrary& library, std::string_view family, std::uint16_t weight,
                                               bool italic);

}  // namespace lf::text
