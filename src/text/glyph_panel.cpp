#include "text/glyph_panel.h"

#include <algorithm>

#include <hb.h>
#include <unicode/uchar.h>

#include "text/font_match.h"

namespace lf::text {

const FontFace* glyph_panel_face(const FontLibrary& library, std::string_view family, std::uint16_t weight, bool italic) {
    return nearest_installed_face(library, family, weight, italic);
}

std::vector<char32_t> glyph_panel_data(FontLibrary& library, std::string_view family, std::uint16_t weight, bool italic) {
    std::vector<char32_t> out;
    const FontFace* best = glyph_panel_face(library, family, weight, italic);
    if (best == nullptr) return out;
    FontHandle* h = library.open_face(*best);
    if (h == nullptr) return out;
    if (h->table(0x636D6170u).size() < 4) return out;  // 'cmap'
    hb_set_t* set = hb_set_create();
    hb_face_collect_unicodes(hb_font_get_face(h->hb()), set);
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(set, &c);) {
        if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) continue;
        if (c != 0x20) {
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
            if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE)) continue;
            if (c >= 0xFE00 && c <= 0xFE0F) continue;
        }
        out.push_back(static_cast<char32_t>(c));
    }
    hb_set_destroy(set);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace lf::text
