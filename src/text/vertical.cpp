#include "text/vertical.h"

namespace lf::text {

namespace {
bool in(char32_t c, char32_t a, char32_t b) { return c >= a && c <= b; }
}  // namespace

std::optional<CjkScript> cjk_script_of(char32_t c) {
    if (in(c, 0x1100, 0x11FF) || in(c, 0xA960, 0xA97F) || in(c, 0x3130, 0x318F) || in(c, 0xAC00, 0xD7AF) ||
        in(c, 0xD7B0, 0xD7FF) || in(c, 0xFFA0, 0xFFDC))
        return CjkScript::Hangul;
    if (in(c, 0x3040, 0x30FF) || in(c, 0x31F0, 0x31FF) || in(c, 0xFF65, 0xFF9F) || in(c, 0x1B000, 0x1B16F))
        return CjkScript::Kana;
    if (in(c, 0x3100, 0x312F) || in(c, 0x31A0, 0x31BF)) return CjkScript::Bopomofo;
    if (in(c, 0x2E80, 0x2FDF) || in(c, 0x31C0, 0x31EF) || in(c, 0x3400, 0x4DBF) || in(c, 0x4E00, 0x9FFF) ||
        in(c, 0x3000, 0x303F) || in(c, 0x3190, 0x319F) || in(c, 0x3200, 0x33FF) || in(c, 0xF900, 0xFAFF) ||
        in(c, 0xFE30, 0xFE4F) || in(c, 0xFF00, 0xFF64) || in(c, 0xFFE0, 0xFFEF) || in(c, 0x20000, 0x3FFFF))
        return CjkScript::Han;
    return std::nullopt;
}

VerticalClass vertical_class_of(char32_t c) {
    using V = VerticalClass;
    if (in(c, 0x2014, 0x2016) || c == 0x2025 || c == 0x2026 || c == 0x2329 || c == 0x232A || c == 0x3030 ||
        c == 0x30A0 || c == 0x30FC || c == 0xFFE3 || c == 0xFF08 || c == 0xFF09 || c == 0xFF0D || c == 0xFF3B ||
        c == 0xFF3D || c == 0xFF3F)
        return V::Alternate;
    if (in(c, 0x3008, 0x3011) || in(c, 0x3014, 0x301F) || in(c, 0xFE59, 0xFE5E) || in(c, 0xFF1A, 0xFF1E) ||
        in(c, 0xFF5B, 0xFF60))
        return V::Alternate;
    if (in(c, 0xFF61, 0xFFDC)) return V::Sideways;
    if (cjk_script_of(c)) return V::Upright;
    if (c == 0xA7 || c == 0xA9 || c == 0xAE || c == 0xB1 || c == 0xD7 || c == 0xF7 || in(c, 0xBC, 0xBE) ||
        in(c, 0x2E80, 0x2EFF) || in(c, 0xFE10, 0xFE1F) || in(c, 0xFE30, 0xFE4F) || in(c, 0x1F000, 0x1FAFF))
        return V::Upright;
    return V::Sideways;
}

bool is_cjk_closing(char32_t c) {
    switch (c) {
        case 0x3001: case 0x3002: case 0x3009: case 0x300B: case 0x300D: case 0x300F: case 0x3011: case 0x3015:
        case 0x3017: case 0x3019: case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF3D: case 0xFF5D: return true;
        default: return false;
    }
}

bool is_cjk_opening(char32_t c) {
    switch (c) {
        case 0x3008: case 0x300A: case 0x300C: case 0x300E: case 0x3010: case 0x3014: case 0x3016: case 0x3018:
        case 0xFF08: case 0xFF3B: case 0xFF5B: return true;
        default: return false;
    }
}

}  // namespace lf::text
