#pragma once
// Font names: the standard fallback families, PostScript-name splitting and
// the walk of a font folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "text/locale.h"

namespace lf::text {

// The fallback families in the standard order, the CJK groups in `order`.
std::vector<std::string> fallback_family_list(const CjkOrder& order);

struct SplitFontName {
    std::string family;
    std::uint16_t weight = 400;
    bool italic = false;
    bool exact = false;
};

// "ArialMT" -> Arial 400; "Inter-SemiBoldItalic" -> Inter 600 italic;
// "MinionPro-Regular" -> "Minion Pro".
SplitFontName split_font_name(std::string_view postscript_name);

// Appends the .ttf/.otf/.ttc/.otc files under `folder`, depth first in listing
// order, descending into real folders (never through links) while depth < 8.
// Folders that cannot be read are skipped silently.
void scan_font_dir(const std::filesystem::path& folder, std::uint32_t depth, std::vector<std::filesystem::path>& out);

}  // namespace lf::text
