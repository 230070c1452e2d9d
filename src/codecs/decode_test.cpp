#include "codecs/decode.h"

#include <cstring>
#include <gtest/gtest.h>

#include "codecs/encode.h"
#include "codecs/orientation_metadata.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_directory.h"

namespace lf::codecs {
namespace {

Bytes exif_orientation(std::uint16_t o) {
    return Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(o), 0, 0, 0, 0, 0, 0, 0};
}

TEST(DecodeImage, OrientationLimitsAndKeep) {
    Bytes px(30 * 10 * 3, 100);
    auto img = *ImageBuf::from_pixels(30, 10, ColorModel::Rgb, SampleFormat::U8, px);
    // The writer stores orientation 1, so the APP1 segment goes in by hand.
    auto jpg = *encode_image(img, ImageFormat::Jpeg);
    Bytes app1{0xFF, 0xE1, 0, 2 + 6 + 26, 'E', 'x', 'i', 'f', 0, 0};
    const auto exif = exif_orientation(6);
    app1.insert(app1.end(), exif.begin(), exif.end());
    jpg.insert(jpg.begin() + 2, app1.begin(), app1.end());
    auto turned = decode_image(ImageFormat::Jpeg, jpg);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->width, 10u);
    EXPECT_EQ(read_exif_orientation(*turned->metadata.exif), 1);
    DecodeLimits narrow;
    narrow.max_width = 30;
    narrow.max_height = 20;
    EXPECT_EQ(decode_image(ImageFormat::Jpeg, jpg, narrow).error().text, "dimensions 10x30 exceed max 30x20");
    DecodeLimits keep;
    keep.keep_orientation = true;
    auto kept = decode_image(ImageFormat::Jpeg, jpg, keep);
    EXPECT_EQ(kept->width, 30u);
    EXPECT_EQ(read_exif_orientation(*kept->metadata.exif), 6);
    EXPECT_EQ(decode_image(ImageFormat::Avif, Bytes{1, 2, 3}).error().message(),
              "Avif: decoding is not available for this format");
    EXPECT_EQ(decode_image_sniffed(Bytes{1, 2, 3, 4}).error().message(), "unrecognized image format");
}

TEST(DecodeImage, PngDetails) {
    // 16-bit samples come back in native order; pHYs per metre becomes DPI.
    auto img = *ImageBuf::from_pixels(1, 1, ColorModel::Gray, SampleFormat::U16, Bytes{0x34, 0x12});
    img.metadata.resolution_dpi = std::pair{72.009f, 72.009f};
    auto png = *encode_image(img, ImageFormat::Png);
    auto back = *decode_image(ImageFormat::Png, png);
    EXPECT_EQ(back.pixels, (Bytes{0x34, 0x12}));
    EXPECT_NEAR(back.metadata.resolution_dpi->first, 72.009f, 1e-3f);
    auto cmyk = *ImageBuf::from_pixels(1, 1, ColorModel::Cmyk, SampleFormat::U8, Bytes(4, 0));
    EXPECT_EQ(encode_png(cmyk, ColorModel::Cmyk, SampleFormat::U8, {}).error().message(), "Png: encode failed: unsupported layout Cmyk");
    auto f = *ImageBuf::from_f32_samples(1, 1, ColorModel::Gray, std::vector<float>{1});
    EXPECT_EQ(encode_png(f, ColorModel::Gray, SampleFormat::F32, {}).error().text, "unsupported sample F32");
    // An acTL chunk (3 frames) before IDAT without fcTL: the still image is extra.
    Bytes apng(png.begin(), png.begin() + 33);
    const Bytes actl{0, 0, 0, 8, 'a', 'c', 'T', 'L', 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0};
    apng.insert(apng.end(), actl.begin(), actl.end());
    apng.insert(apng.end(), png.begin() + 33, png.end());
    auto anim = decode_image(ImageFormat::Png, apng);
    ASSERT_TRUE(anim) << anim.error().message();
    ASSERT_EQ(anim->notes.size(), 1u);
    EXPECT_EQ(anim->notes[0].message(), "only the first of 4 frames was imported");
    // A palette PNG with transparency expands to RGBA.
    const Bytes pal{255, 0, 0, 0, 0, 255};
    auto indexed = encode_indexed_png(2, 1, Bytes{0, 1}, pal, 2, true, 1);
    ASSERT_TRUE(indexed);
    auto rgba = *decode_image(ImageFormat::Png, *indexed);
    EXPECT_EQ(rgba.model, ColorModel::Rgba);
    EXPECT_EQ(rgba.pixels, (Bytes{255, 0, 0, 255, 0, 0, 255, 0}));
    EXPECT_EQ(encode_indexed_png(2, 1, Bytes{0, 2}, pal, 2, false, 0).error().text,
              "palette must have 1..=256 entries covering every index");
}

TEST(TiffDirectories, ScanSurvivesLoopsAndFollowsSubIfds) {
    // Directory at 8 with SubIFDs (0, 60, 0); its next pointer loops to itself.
    Bytes b{'I', 'I', 42, 0, 8, 0, 0, 0};
    auto le = [&](std::uint64_t v, int n) { for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    le(2, 2);
    le(256, 2); le(4, 2); le(1, 4); le(7, 4);
    le(330, 2); le(4, 2); le(3, 4); le(40, 4);
    le(8, 4);                     // next: itself
    b.resize(40, 0);
    le(0, 4); le(60, 4); le(0, 4);  // SubIFD offsets at 40
    b.resize(60, 0);
    le(1, 2);
    le(254, 2); le(4, 2); le(1, 4); le(5, 4);  // NewSubfileType 5: mask
    le(0, 4);
    const auto s = parse_tiff_header(b);
    ASSERT_TRUE(s);
    const auto scan = scan_tiff_directories(*s, s->first_ifd);
    ASSERT_EQ(scan.pages.size(), 2u);
    EXPECT_FALSE(scan.complete);
    EXPECT_EQ(scan.pages[0].width, 7u);
    EXPECT_EQ(scan.pages[0].compression, 1);
    EXPECT_EQ(scan.pages[1].parent, 0u);
    EXPECT_EQ(scan.pages[1].kind, TiffPageKind::Mask);
    EXPECT_TRUE(check_tiff_header(b));
    EXPECT_EQ(check_tiff_header(Bytes{'M', 'M', 0, 43, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16}).error().text,
              "not a TIFF or BigTIFF header");
    EXPECT_EQ(check_tiff_header(Bytes{'I', 'I', 42, 0, 8}).error().text, "not a TIFF or BigTIFF header");
    auto missing = decode_image(ImageFormat::Tiff, b);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "Tiff: malformed data: missing or unreadable ImageLength");
}

}  // namespace
}  // namespace lf::codecs
