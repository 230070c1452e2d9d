#include "format/utf8.h"

#include <cstdint>

namespace lf::format {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The number of continuation bytes a lead byte announces and the allowed range
// of the first of them; 0 continuation bytes with an empty range marks a byte
// that can never start a sequence.
struct Lead {
    int continuation;
    std::uint8_t lo;
    std::uint8_t hi;
};

Lead lead_of(std::uint8_t b) {
    if (b < 0x80) return {0, 0, 0};
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return {2, 0x80, 0xBF};
    if (b == 0xED) return {2, 0x80, 0x9F};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
    if (b == 0xF4) return {3, 0x80, 0x8F};
    return {-1, 0, 0};
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        const Lead lead = lead_of(b);
        if (lead.continuation == 0) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        if (lead.continuation < 0) {
            out.append(kReplacement);
            ++i;
            continue;
        }
        // Consume the longest valid prefix of the announced sequence.
        std::size_t j = i + 1;
        int matched = 0;
        while (matched < lead.continuation && j < n) {
            const auto c = static_cast<std::uint8_t>(bytes[j]);
            const std::uint8_t lo = matched == 0 ? lead.lo : 0x80;
            const std::uint8_t hi = matched == 0 ? lead.hi : 0xBF;
            if (c < lo || c > hi) break;
            ++matched;
            ++j;
        }
        if (matched == lead.continuation) {
            out.append(bytes.substr(i, j - i));
        } else {
            out.append(kReplacement);
        }
        i = j;
    }
    return out;
}

std::string_view utf8_prefix(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    std::size_t scalars = 0;
    while (i < text.size() && scalars < count) {
        ++i;
        while (i < text.size() && (static_cast<std::uint8_t>(text[i]) & 0xC0) == 0x80) ++i;
        ++scalars;
    }
    return text.substr(0, i);
}

}  // namespace lf::format
