#pragma once
// Writing UTF-8: one code point, or a run of UTF-16 code units.

#include <cstddef>
#include <iterator>
#include <string>

namespace lf {

// Appends `cp` as one to four UTF-8 bytes. No check is made: callers pass
// scalar values (or U+FFFD in place of anything else).
void append_utf8(std::string& out, char32_t cp);

// UTF-16 code units (any random-access range of 16-bit values) to UTF-8; a
// surrogate without its partner becomes U+FFFD and the next unit is read as
// usual.
template <class Units>
std::string utf16_to_utf8(const Units& units) {
    const std::size_t n = std::size(units);
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t u = static_cast<char16_t>(units[i]);
        if (u >= 0xD800 && u <= 0xDBFF) {
            const char32_t next = i + 1 < n ? static_cast<char16_t>(units[i + 1]) : 0;
            if (next >= 0xDC00 && next <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                ++i;
            } else {
                append_utf8(out, 0xFFFD);
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            append_utf8(out, 0xFFFD);
        } else {
            append_utf8(out, u);
        }
    }
    return out;
}

}  // namespace lf
