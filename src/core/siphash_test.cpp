#include "core/siphash.h"

#include <gtest/gtest.h>

#include <string>

namespace lf::core {
namespace {

// Reference values from CPython 3.11, whose bytes hash is SipHash-1-3 with a
// zero key when PYTHONHASHSEED=0: hash(b"...") & (2**64 - 1).
TEST(SipHash13, MatchesCPythonWithZeroKey) {
    struct Case {
        const char* text;
        std::uint64_t expected;
    } cases[] = {
        {"a", 4644417185603328019ULL},
        {"abc", 13851880170939887858ULL},
        {"hello world", 12804282289674824842ULL},
        {"0123456789abcdefghijklmnop", 7893670647797968504ULL},
    };
    for (const auto& c : cases) EXPECT_EQ(siphash13(c.text), c.expected) << c.text;
}

TEST(SipHash13, StreamingEqualsOneShotAtEverySplit) {
    const std::string text = "0123456789abcdefghijklmnop";
    for (std::size_t split = 0; split <= text.size(); ++split) {
        SipHasher13 h;
        h.write(text.data(), split);
        h.write(text.data() + split, text.size() - split);
        EXPECT_EQ(h.finish(), siphash13(text)) << split;
    }
}

TEST(SipHash13, IntegersFeedLittleEndianBytes) {
    SipHasher13 a;
    a.write_u32(0x64636261u);  // "abcd"
    EXPECT_EQ(a.finish(), siphash13("abcd"));
    SipHasher13 b, c;
    b.write_str("ab");
    b.write_str("c");
    c.write_str("a");
    c.write_str("bc");
    EXPECT_NE(b.finish(), c.finish());
}

}  // namespace
}  // namespace lf::core
