#include "core/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lf {
namespace {

TEST(Utf8, AppendsEachLengthAtItsBoundaries) {
    const struct {
        char32_t cp;
        std::string want;
    } cases[] = {
        {U'\0', std::string(1, '\0')}, {0x7F, "\x7F"},          {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},           {0x800, "\xE0\xA0\x80"}, {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"}, {0x1F600, "\xF0\x9F\x98\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        std::string out = "a";
        append_utf8(out, c.cp);
        EXPECT_EQ(out, "a" + c.want) << static_cast<std::uint32_t>(c.cp);
    }
}

TEST(Utf8, Utf16PairsJoinAndLoneSurrogatesBecomeReplacement) {
    const struct {
        std::u16string in;
        std::string want;
    } cases[] = {
        {u"", ""},
        {u"A\u00E9\u20AC", "A\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string{0xD83D}, "\xEF\xBF\xBD"},                        // high at the end
        {std::u16string{0xD83D, u'x'}, "\xEF\xBF\xBDx"},                  // high before a non-surrogate
        {std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},  // second high pairs
        {std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},   // reversed pair
    };
    for (const auto& c : cases) EXPECT_EQ(utf16_to_utf8(c.in), c.want);
    // Plain 16-bit units read the same as char16_t ones.
    const std::vector<std::uint16_t> units{0xD83D, 0xDE00, 0x41};
    EXPECT_EQ(utf16_to_utf8(std::span<const std::uint16_t>(units)), "\xF0\x9F\x98\x80" "A");
}

}  // namespace
}  // namespace lf
