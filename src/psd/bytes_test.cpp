#include "psd/bytes.h"

#include <gtest/gtest.h>

namespace lf::psd {
namespace {

TEST(PsdReader, ReadPastEndReportsOffsetAndShortfallAndStaysPut) {
    Bytes data(13, 0);
    PsdReader r(data);
    ASSERT_TRUE(r.take(10));
    auto v = r.read_u32();
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error(), PsdError::unexpected_end(10, 1));
    EXPECT_EQ(v.error().message(), "unexpected end of data at offset 10 (needed 1 more bytes)");
    EXPECT_EQ(r.pos(), 10u);
}

TEST(PsdReader, UnicodeCountIsCheckedBeforeReading) {
    Bytes data = {0, 0, 0x03, 0xE8};
    data.resize(14, 0);
    PsdReader r(data);
    auto v = r.read_unicode_units();
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error(), PsdError::unexpected_end(4, 1990));
}

TEST(PsdReader, LittleEndianNumbersButCodesAsStored) {
    Bytes data = {0x01, 0x00, 'M', 'I', 'B', '8'};
    PsdReader r(data, true);
    EXPECT_EQ(*r.read_u16(), 1);
    EXPECT_EQ(*r.read_code(), fourcc("MIB8"));
}

TEST(PsdReader, PascalStringsAndPadding) {
    Bytes abc = {3, 'a', 'b', 'c'};
    PsdReader r(abc);
    EXPECT_EQ(*r.read_pascal_string(4), (Bytes{'a', 'b', 'c'}));
    Bytes ab = {2, 'a', 'b'};
    PsdReader r2(ab);
    EXPECT_EQ(r2.read_pascal_string(4).error(), PsdError::unexpected_end(3, 1));

    Bytes out;
    write_pascal_string(out, {}, 2);
    EXPECT_EQ(out, (Bytes{0, 0}));
    out.clear();
    write_pascal_string(out, {}, 4);
    EXPECT_EQ(out, (Bytes{0, 0, 0, 0}));
    out.clear();
    Bytes long_name(300, 'x');
    write_pascal_string(out, long_name, 2);
    EXPECT_EQ(out.size(), 256u);
    EXPECT_EQ(out[0], 255);
}

TEST(PsdText, Utf16Conversions) {
    const std::uint16_t a[] = {'A', 0, 0};
    EXPECT_EQ(unicode_string_to_string(a), "A");
    const std::uint16_t lone[] = {0xD800, 'x'};
    EXPECT_EQ(unicode_string_to_string(lone), "\xEF\xBF\xBDx");
    EXPECT_EQ(string_to_utf16("\xF0\x9F\x98\x80"), (std::vector<std::uint16_t>{0xD83D, 0xDE00}));
    EXPECT_EQ(unicode_string_to_string(string_to_utf16_nul("Ébène")), "Ébène");
}

TEST(PsdLimits, RectSizeAndCappedCapacity) {
    EXPECT_TRUE(rect_size({0, 0, 300000, 300000}));
    EXPECT_EQ(rect_size({0, 0, 300000, 300001}).error().message(), "limit exceeded: layer dimensions exceed 300000");
    EXPECT_EQ(rect_size({0, 0, -1, 400000}).error().message(), "invalid data: rectangle has negative size");
    EXPECT_EQ(capped_capacity(4'000'000'000ull), 4096u);
    EXPECT_EQ(capped_capacity(12), 12u);
}

TEST(PsdError, DisplayTexts) {
    EXPECT_EQ(PsdError::invalid_signature({80, 75, 3, 4}, "8BPS").message(), "invalid signature [80, 75, 3, 4], expected 8BPS");
    EXPECT_EQ(PsdError::unsupported_version(3).message(), "unsupported file version 3");
    EXPECT_EQ(PsdColorMode::from_code(5).debug_name(), "Unknown(5)");
    EXPECT_EQ(PsdColorMode::from_code(7).kind, PsdColorMode::Kind::Multichannel);
    EXPECT_EQ(PsdColorMode::from_code(9).debug_name(), "Lab");
}

TEST(PsdWriter, LengthPlaceholdersRefuse32BitOverflowOutsidePsb) {
    Bytes out;
    EXPECT_EQ(write_length(out, 1ull << 32, false).error().message(),
              "limit exceeded: section too large for 32-bit length (use PSB)");
    ASSERT_TRUE(write_length(out, 1ull << 32, true));
    EXPECT_EQ(out, (Bytes{0, 0, 0, 1, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace lf::psd
