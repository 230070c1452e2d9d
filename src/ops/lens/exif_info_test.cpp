#include "ops/lens/exif_info.h"

#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libexif/exif-data.h>

namespace lf::ops {
namespace {

ExifInfo sample() {
    ExifInfo i;
    i.exposure_time = 1.0 / 250.0;
    i.f_number = 2.8;
    i.iso = 400;
    i.focal_length = 35;
    i.focal_length_35mm = 52;
    i.make = "Canon";
    i.model = "EOS 5D";
    i.lens_model = "EF24-70mm f/2.8L";
    return i;
}

TEST(ExifInfo, WritesAndReadsBack) {
    EXPECT_EQ(exif_block_from_info({}).size(), 32u);
    const auto block = exif_block_from_info(sample());
    EXPECT_EQ(read_exif_info(block), sample());
    // With the 6-byte prefix it reads the same.
    std::vector<std::uint8_t> prefixed{'E', 'x', 'i', 'f', 0, 0};
    prefixed.insert(prefixed.end(), block.begin(), block.end());
    EXPECT_EQ(read_exif_info(prefixed), sample());
    // Truncated blocks lose tags but never fail.
    for (std::size_t n = 0; n < block.size(); n += 7) read_exif_info(std::span(block).first(n));
    EXPECT_EQ(read_exif_info(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}), ExifInfo{});
}

TEST(ExifInfo, RationalsAndTexts) {
    struct Case {
        double x;
        std::uint32_t n, d;
    };
    for (const auto& c : {Case{1.0 / 250, 1, 250}, Case{0.3, 3000, 10000}, Case{2.5, 25000, 10000}, Case{-1, 0, 10000}}) {
        EXPECT_EQ(rational_from_f64(c.x), (std::pair{c.n, c.d})) << c.x;
    }
    ExifInfo t;
    t.make = "abc";   // 3 + NUL: inline
    t.model = "abcd";  // 4 + NUL: in the value data
    const auto b = exif_block_from_info(t);
    EXPECT_EQ(std::memcmp(b.data() + 10 + 8, "abc", 4), 0);
    EXPECT_EQ(read_exif_info(b), t);
    // A make of spaces and NULs is absent; padding is trimmed.
    ExifInfo pad;
    pad.make = "  Nikon \0\0";
    pad.make->resize(10);
    pad.model = "   ";
    const auto r = read_exif_info(exif_block_from_info(pad));
    EXPECT_EQ(r.make, "Nikon");
    EXPECT_FALSE(r.model);
}

TEST(ExifInfo, PointerLoopsAndZeroDenominators) {
    auto b = exif_block_from_info(sample());
    // Point the EXIF IFD pointer (after 2 IFD0 entries) back at IFD0: read once, no hang.
    const std::size_t ptr = 10 + 12 * 2 + 8;
    b[ptr] = 8;
    b[ptr + 1] = b[ptr + 2] = b[ptr + 3] = 0;
    const auto r = read_exif_info(b);
    EXPECT_EQ(r.make, "Canon");
    EXPECT_FALSE(r.f_number);
    // A focal length with denominator 0 is absent.
    ExifInfo f;
    f.focal_length = 50;
    auto fb = exif_block_from_info(f);
    fb[fb.size() - 4] = fb[fb.size() - 3] = fb[fb.size() - 2] = fb[fb.size() - 1] = 0;
    EXPECT_FALSE(read_exif_info(fb).focal_length);
}

// libexif reads our block, and we read a block libexif wrote.
TEST(ExifInfo, AgreesWithLibexif) {
    const auto block = exif_block_from_info(sample());
    std::vector<std::uint8_t> prefixed{'E', 'x', 'i', 'f', 0, 0};
    prefixed.insert(prefixed.end(), block.begin(), block.end());
    ExifData* d = exif_data_new_from_data(prefixed.data(), static_cast<unsigned>(prefixed.size()));
    ASSERT_NE(d, nullptr);
    char buf[256];
    ExifEntry* make = exif_content_get_entry(d->ifd[EXIF_IFD_0], EXIF_TAG_MAKE);
    ASSERT_NE(make, nullptr);
    EXPECT_STREQ(exif_entry_get_value(make, buf, sizeof buf), "Canon");
    ExifEntry* fn = exif_content_get_entry(d->ifd[EXIF_IFD_EXIF], EXIF_TAG_FNUMBER);
    ASSERT_NE(fn, nullptr);
    const ExifRational rf = exif_get_rational(fn->data, exif_data_get_byte_order(d));
    EXPECT_DOUBLE_EQ(double(rf.numerator) / rf.denominator, 2.8);
    ExifEntry* iso = exif_content_get_entry(d->ifd[EXIF_IFD_EXIF], EXIF_TAG_ISO_SPEED_RATINGS);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(exif_get_short(iso->data, exif_data_get_byte_order(d)), 400);

    // Re-saved by libexif (big-endian this time): still the same facts.
    exif_data_set_byte_order(d, EXIF_BYTE_ORDER_MOTOROLA);
    unsigned char* saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(d, &saved, &size);
    ASSERT_NE(saved, nullptr);
    const auto back = read_exif_info(std::span<const std::uint8_t>(saved, size));
    EXPECT_EQ(back.make, "Canon");
    EXPECT_EQ(back.lens_model, "EF24-70mm f/2.8L");
    EXPECT_DOUBLE_EQ(*back.exposure_time, 1.0 / 250.0);
    EXPECT_DOUBLE_EQ(*back.focal_length, 35.0);
    free(saved);
    exif_data_unref(d);
}

}  // namespace
}  // namespace lf::ops
