#pragma once
// Clean-up of names read from PSD and preset files before they are shown or
// compared: trailing NUL characters go, and a localisation key of the form
// "$$$/key=text" shows its text.

#include <string_view>

namespace lf::doc {

// The name without trailing NULs; for "$$$/..." with an "=" after the four
// characters, everything after the first such "=" (possibly empty).
std::string_view display_name(std::string_view name);

// The name other parts of the program use for display_name.
inline std::string_view trim_trailing_nuls(std::string_view name) { return display_name(name); }

}  // namespace lf::doc
