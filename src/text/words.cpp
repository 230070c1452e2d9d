#include "text/words.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace lf::text {

namespace {

bool is_letter(UChar32 c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c >= 0xAA && u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}
bool is_digit(UChar32 c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return c >= 0xB2 && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

void append(std::string& out, UChar32 c) {
    char buf[4];
    std::int32_t n = 0;
    UBool err = false;
    U8_APPEND(buf, n, 4, c, err);
    if (!err) out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace

std::vector<std::pair<std::uint64_t, std::uint64_t>> split_words(std::string_view text) {
    struct C {
        std::uint64_t off, end;
        UChar32 c;
    };
    std::vector<C> cs;
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    while (i < n) {
        const auto s = i;
        UChar32 c;
        U8_NEXT(text.data(), i, n, c);
        cs.push_back({static_cast<std::uint64_t>(s), static_cast<std::uint64_t>(i), c < 0 ? 0xFFFD : c});
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    bool in = false;
    std::uint64_t start = 0;
    for (std::size_t k = 0; k < cs.size(); ++k) {
        const UChar32 c = cs[k].c;
        const bool word = is_letter(c) || is_digit(c);
        if (word) {
            if (!in) start = cs[k].off;
            in = true;
            continue;
        }
        if (in && (c == 0x27 || c == 0x2019) && k + 1 < cs.size() && is_letter(cs[k + 1].c)) continue;
        if (in) out.emplace_back(start, cs[k].off);
        in = false;
    }
    if (in) out.emplace_back(start, text.size());
    return out;
}

std::string normalize_apostrophes(std::string_view text) {
    std::string out;
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    while (i < n) {
        const auto s = i;
        UChar32 c;
        U8_NEXT(text.data(), i, n, c);
        if (c == 0x02BC || c == 0x2018 || c == 0x2019) out.push_back('\'');
        else out.append(text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(i - s)));
    }
    return out;
}

std::string full_upper_case(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
        return out;
    }
    UChar src[2];
    std::int32_t m = 0;
    UBool err = false;
    U16_APPEND(src, m, 2, static_cast<UChar32>(c), err);
    (void)err;
    UChar dst[8];
    UErrorCode st = U_ZERO_ERROR;
    const auto k = u_strToUpper(dst, 8, src, m, "", &st);
    if (U_SUCCESS(st) && k > 0 && k <= 8) {
        std::int32_t j = 0;
        while (j < k) {
            UChar32 u;
            U16_NEXT(dst, j, k, u);
            append(out, u);
        }
    } else {
        append(out, static_cast<UChar32>(c));
    }
    return out;
}

std::string capitalize_first(std::string_view text) {
    if (text.empty()) return {};
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    std::string out = c < 0 ? std::string(text.substr(0, static_cast<std::size_t>(i)))
                            : full_upper_case(static_cast<char32_t>(c));
    out.append(text.substr(static_cast<std::size_t>(i)));
    return out;
}

}  // namespace lf::text
