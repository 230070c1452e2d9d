#include <gtest/gtest.h>
#include <string>

#include "codecs/exif_orientation.h"
#include "codecs/orientation_metadata.h"

namespace lf::codecs {
namespace {

// A big-endian EXIF block with "Exif\0\0", one IFD0 entry (tag 274).
Bytes exif_be(std::uint16_t type, std::uint32_t count, std::uint16_t value) {
    Bytes b{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12};
    b.push_back(static_cast<std::uint8_t>(type >> 8));
    b.push_back(static_cast<std::uint8_t>(type));
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(count >> s));
    if (type == 3) {
        b.insert(b.end(), {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value), 0, 0});
    } else {
        b.insert(b.end(), {0, 0, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
    }
    b.insert(b.end(), {0, 0, 0, 0});
    return b;
}

// BigTIFF little-endian block, orientation SHORT at entry offset 12.
Bytes exif_bigtiff(std::uint16_t value) {
    Bytes b{'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    Bytes e{0x12, 0x01, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(value), 0, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), e.begin(), e.end());
    b.insert(b.end(), 8, 0);
    return b;
}

TEST(OrientationMetadata, ReadsAndResetsExif) {
    const Bytes six = exif_be(3, 1, 6);
    EXPECT_EQ(read_exif_orientation(six), 6);
    auto reset = reset_exif_orientation(six);
    ASSERT_TRUE(reset);
    Bytes want = six;
    want[6 + 8 + 2 + 8] = 0;
    want[6 + 8 + 2 + 9] = 1;
    EXPECT_EQ(*reset, want);
    EXPECT_EQ(read_exif_orientation(exif_be(4, 1, 8)), 8);
    EXPECT_EQ(read_exif_orientation(exif_be(7, 1, 6)), 1);
    EXPECT_FALSE(reset_exif_orientation(exif_be(7, 1, 6)));
    EXPECT_EQ(read_exif_orientation(exif_be(3, 2, 6)), 1);
    EXPECT_EQ(read_exif_orientation(exif_be(3, 1, 9)), 1);
    EXPECT_TRUE(reset_exif_orientation(exif_be(3, 1, 9)));
    EXPECT_FALSE(reset_exif_orientation(exif_be(3, 1, 1)));
    Bytes bad = six;
    bad[6 + 7] = 4;  // IFD0 offset 4
    EXPECT_EQ(read_exif_orientation(bad), 1);
    EXPECT_EQ(read_exif_orientation(exif_bigtiff(5)), 5);
    EXPECT_EQ(read_exif_orientation(*reset_exif_orientation(exif_bigtiff(5))), 1);
}

Bytes text(std::string s) { return Bytes(s.begin(), s.end()); }

TEST(OrientationMetadata, ResetsXmp) {
    EXPECT_FALSE(reset_xmp_orientation(text(R"(<x tiff:Orientation="1"/>)")));
    EXPECT_EQ(*reset_xmp_orientation(text(R"(<x tiff:Orientation="6"/>)")), text(R"(<x tiff:Orientation="1"/>)"));
    EXPECT_EQ(*reset_xmp_orientation(text("<tiff:Orientation>8</tiff:Orientation>")),
              text("<tiff:Orientation>1</tiff:Orientation>"));
    EXPECT_EQ(*reset_xmp_orientation(text("tiff:Orientation = '3' ")), text("tiff:Orientation = '1' "));
    EXPECT_FALSE(reset_xmp_orientation(text("tiff:Orientation=6")));
    EXPECT_EQ(*reset_xmp_orientation(text(R"(a tiff:Orientation="01" b tiff:Orientation="10")")),
              text(R"(a tiff:Orientation="1" b tiff:Orientation="1")"));
}

ImageBuf rgb3x2() {
    // pixel value = 10 * row + column, repeated over the three channels
    Bytes px;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) px.insert(px.end(), 3, static_cast<std::uint8_t>(10 * y + x));
    return *ImageBuf::from_pixels(3, 2, ColorModel::Rgb, SampleFormat::U8, std::move(px));
}

TEST(ExifOrientation, TurnsPixelsByTable) {
    struct Case { int o; std::uint32_t w, h; std::vector<int> order; };
    const std::vector<Case> cases{
        {2, 3, 2, {2, 1, 0, 12, 11, 10}},
        {3, 3, 2, {12, 11, 10, 2, 1, 0}},
        {4, 3, 2, {10, 11, 12, 0, 1, 2}},
        {5, 2, 3, {0, 10, 1, 11, 2, 12}},
        {6, 2, 3, {10, 0, 11, 1, 12, 2}},
        {7, 2, 3, {12, 2, 11, 1, 10, 0}},
        {8, 2, 3, {2, 12, 1, 11, 0, 10}},
    };
    for (const auto& c : cases) {
        auto img = rgb3x2();
        img.metadata.exif = exif_be(3, 1, static_cast<std::uint16_t>(c.o));
        img.metadata.resolution_dpi = std::pair{300.0f, 72.0f};
        auto r = apply_exif_orientation(std::move(img), static_cast<std::uint16_t>(c.o));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->width, c.w);
        EXPECT_EQ(r->height, c.h);
        for (std::size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(r->pixels[i * 3], c.order[i]) << c.o << " " << i;
        EXPECT_EQ(read_exif_orientation(*r->metadata.exif), 1);
        EXPECT_EQ(r->metadata.resolution_dpi->first, c.o >= 5 ? 72.0f : 300.0f);
    }
}

TEST(ExifOrientation, LeavesOthersAndRefusesEmpty) {
    auto img = rgb3x2();
    img.metadata.exif = exif_be(3, 1, 6);
    const auto copy = img;
    EXPECT_EQ(*apply_exif_orientation(img, 1), copy);
    EXPECT_EQ(*apply_exif_orientation(img, 9), copy);
    auto empty = *ImageBuf::from_pixels(0, 5, ColorModel::Rgba, SampleFormat::U16, {});
    EXPECT_EQ(apply_exif_orientation(empty, 3).error().message(), "invalid image: cannot orient Rgba U16 0x5");
}

TEST(ExifOrientation, LargeImageIndependentOfTiling) {
    // 130 × 70 F32 Rgba crosses band and block edges; compare with the plain formula.
    const std::uint32_t W = 130, H = 70;
    std::vector<float> s(W * H * 4);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(i);
    auto img = *ImageBuf::from_f32_samples(W, H, ColorModel::Rgba, s);
    auto r = *apply_exif_orientation(img, 7);
    const float* out = reinterpret_cast<const float*>(r.pixels.data());
    for (std::uint32_t y = 0; y < W; ++y)
        for (std::uint32_t x = 0; x < H; ++x) {
            const std::size_t sx = W - 1 - y, sy = H - 1 - x;
            ASSERT_EQ(out[(y * H + x) * 4 + 3], s[(sy * W + sx) * 4 + 3]);
        }
}

}  // namespace
}  // namespace lf::codecs
