#include "codecs/jpeg_metadata.h"

#include <gtest/gtest.h>

#include "codecs/encode.h"
#include "codecs/jpeg_codec.h"

namespace lf::codecs {
namespace {

void segment(Bytes& o, std::uint8_t marker, const Bytes& payload) {
    o.insert(o.end(), {0xFF, marker, static_cast<std::uint8_t>((payload.size() + 2) >> 8), static_cast<std::uint8_t>(payload.size() + 2)});
    o.insert(o.end(), payload.begin(), payload.end());
}

Bytes icc_chunk(std::uint8_t seq, std::uint8_t count, std::uint8_t byte) {
    Bytes p{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, seq, count, byte};
    return p;
}

Bytes jfif(std::uint8_t units, std::uint16_t d) {
    return Bytes{'J', 'F', 'I', 'F', 0, 1, 2, units, static_cast<std::uint8_t>(d >> 8), static_cast<std::uint8_t>(d),
                 static_cast<std::uint8_t>(d >> 8), static_cast<std::uint8_t>(d), 0, 0};
}

TEST(JpegMetadata, MarkerScan) {
    Bytes f{0xFF, 0xD8};
    segment(f, 0xE0, jfif(1, 96));
    segment(f, 0xE0, jfif(2, 72));
    segment(f, 0xE1, Bytes{'E', 'x', 'i', 'f', 0, 0, 'A'});
    segment(f, 0xE1, Bytes{'E', 'x', 'i', 'f', 0, 0, 'B'});
    segment(f, 0xE2, icc_chunk(2, 3, 'b'));
    segment(f, 0xE2, icc_chunk(1, 3, 'a'));
    segment(f, 0xE2, icc_chunk(3, 3, 'c'));
    segment(f, 0xC0, Bytes{8, 0, 20, 0, 30, 3});
    auto m = read_jpeg_metadata(f);
    EXPECT_EQ(m.exif, Bytes{'A'});
    EXPECT_EQ(m.icc, (Bytes{'a', 'b', 'c'}));
    EXPECT_NEAR(m.density->first, 182.88f, 1e-3f);
    EXPECT_TRUE(m.frame_seen);
    EXPECT_EQ(m.width, 30);
    EXPECT_EQ(m.height, 20);
    Bytes gap{0xFF, 0xD8};
    segment(gap, 0xE2, icc_chunk(1, 2, 'a'));
    segment(gap, 0xE2, icc_chunk(3, 2, 'c'));
    EXPECT_FALSE(read_jpeg_metadata(gap).icc);
    Bytes single{0xFF, 0xD8};
    segment(single, 0xE2, icc_chunk(5, 9, 'z'));
    EXPECT_EQ(read_jpeg_metadata(single).icc, Bytes{'z'});
    Bytes bad{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xC0};
    EXPECT_FALSE(read_jpeg_metadata(bad).frame_seen);
}

TEST(JpegMetadata, SegmentLimitsAndXmpShrinking) {
    EXPECT_TRUE(jpeg_exif_segment(Bytes(65527, 0)));
    EXPECT_FALSE(jpeg_exif_segment(Bytes(65528, 0)));
    EXPECT_TRUE(jpeg_xmp_segment(Bytes(65504, 'x')));
    std::string big = "<x:xmpmeta><photoshop:DocumentAncestors>" + std::string(70000, 'a') +
                      "</photoshop:DocumentAncestors><a:TextLayersX/><b:TextLayers/></x:xmpmeta>";
    auto shrunk = jpeg_xmp_segment(Bytes(big.begin(), big.end()));
    ASSERT_TRUE(shrunk);
    const std::string text(shrunk->begin() + 29, shrunk->end());
    EXPECT_EQ(text, "<x:xmpmeta><a:TextLayersX/></x:xmpmeta>");
    EXPECT_FALSE(jpeg_xmp_segment(Bytes(70000, 'x')));
}

TEST(JpegMetadata, QualityEstimateAndCompleteness) {
    Bytes px(64 * 64 * 3);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 13);
    auto img = *ImageBuf::from_pixels(64, 64, ColorModel::Rgb, SampleFormat::U8, px);
    for (int q : {75, 40, 95}) {
        EncodeOptions o;
        o.jpeg_quality = static_cast<std::uint8_t>(q);
        EXPECT_EQ(estimate_jpeg_quality(*encode_image(img, ImageFormat::Jpeg, o)), q);
    }
    const auto jpg = *encode_image(img, ImageFormat::Jpeg);
    EXPECT_EQ(jpeg_completeness(jpg), JpegCompleteness::Complete);
    EXPECT_EQ(jpeg_completeness(Bytes(jpg.begin(), jpg.end() - 2)), JpegCompleteness::Truncated);
    EXPECT_EQ(jpeg_completeness(Bytes(jpg.begin(), jpg.begin() + 20)), JpegCompleteness::NoImageData);
    EXPECT_FALSE(estimate_jpeg_quality(Bytes{1, 2, 3}));
}

TEST(JpegRgb8, WebExportSettings) {
    Bytes rgb(16 * 16 * 3, 128);
    const std::string xmp = "<x/>";
    auto j = encode_jpeg_rgb8(16, 16, rgb, 0, true, false, std::nullopt, 72.5f, Bytes(xmp.begin(), xmp.end()));
    ASSERT_TRUE(j);
    const auto m = read_jpeg_metadata(*j);
    EXPECT_EQ(m.density, (std::pair{73.0f, 73.0f}));
    EXPECT_EQ(m.xmp, Bytes(xmp.begin(), xmp.end()));
    EXPECT_EQ(estimate_jpeg_quality(*j), 1);
    EXPECT_EQ(encode_jpeg_rgb8(16, 16, Bytes(5), 90, false, false, std::nullopt, std::nullopt, std::nullopt).error().text,
              "RGB data does not match the size");
    EXPECT_EQ(encode_jpeg_rgb8(0, 0, {}, 90, false, false, std::nullopt, std::nullopt, std::nullopt).error().text,
              "Image dimensions must be non zero: 0x0");
    EXPECT_EQ(encode_jpeg_rgb8(1, 1, Bytes(3), 90, false, false, std::nullopt, std::nullopt, Bytes(65505, 'x')).error().text,
              "App segment exceeds maximum allowed data length of 65533: 65534");
}

}  // namespace
}  // namespace lf::codecs
