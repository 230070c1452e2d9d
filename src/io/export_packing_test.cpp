#include "io/export_packing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>


namespace lf::io {
namespace {

using codecs::SampleFormat;

TEST(ExportPacking, PushSampleRoundsClampsAndKeepsFloats) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        SampleFormat sample;
        float v;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {SampleFormat::U8, 0.5f, {128}},   {SampleFormat::U8, -1.0f, {0}},  {SampleFormat::U8, 2.0f, {255}},
        {SampleFormat::U8, nan, {0}},      {SampleFormat::U16, 0.5f, {0x00, 0x80}},
        {SampleFormat::U16, 1.5f, {0xff, 0xff}}, {SampleFormat::F32, 2.5f, {0, 0, 0x20, 0x40}},
        {SampleFormat::F32, nan, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> out;
        push_sample(out, c.sample, c.v);
        EXPECT_EQ(out, c.bytes) << static_cast<int>(c.sample) << " " << c.v;
    }
}

TEST(ExportPacking, InterleavedGreyIsLuma) {
    const RgbaPixel p{1.0f, 0.0f, 0.0f, 0.5f};
    EXPECT_EQ(composite_to_interleaved({&p, 1}, SampleFormat::U8, true),
              (std::vector<std::uint8_t>{76, 128}));  // round(0.299 × 255), round(0.5 × 255)
    EXPECT_EQ(composite_to_interleaved({&p, 1}, SampleFormat::U8, false),
              (std::vector<std::uint8_t>{255, 0, 0, 128}));
}

TEST(ExportPacking, PlanesMatteInvertAndFloat) {
    PlaneSettings s;
    s.matte = true;
    s.matte_colour = {0.2f, 0.4f, 0.6f, 0};
    const RgbaPixel clear{0.9f, 0.9f, 0.9f, 0.0f};
    auto planes = composite_to_planes({&clear, 1}, s);
    ASSERT_EQ(planes.size(), 4u);
    EXPECT_EQ(planes[0], (Plane{51}));
    EXPECT_EQ(planes[1], (Plane{102}));
    EXPECT_EQ(planes[2], (Plane{153}));
    EXPECT_EQ(planes[3], (Plane{0}));

    // Floats above 1 stay, integers clamp; 16-bit planes are big-endian.
    const RgbaPixel bright{2.0f, 0.5f, 0.0f, 1.0f};
    PlaneSettings f;
    f.sample = color::SampleType::F32;
    EXPECT_EQ(composite_to_planes({&bright, 1}, f)[0], (Plane{0x40, 0, 0, 0}));
    PlaneSettings w;
    w.sample = color::SampleType::U16;
    EXPECT_EQ(composite_to_planes({&bright, 1}, w)[0], (Plane{0xff, 0xff}));
    EXPECT_EQ(composite_to_planes({&bright, 1}, w)[1], (Plane{0x80, 0x00}));

    // Transparent CMYK with matting is paper white in every inverted ink plane.
    const CmykaPixel ink{0.3f, 0.6f, 0.9f, 1.0f, 0.0f};
    auto cmyk = cmyk_composite_to_planes({&ink, 1}, 4, color::SampleType::U8, true);
    ASSERT_EQ(cmyk.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cmyk[i], (Plane{255}));
    EXPECT_EQ(cmyk[4], (Plane{0}));
}

TEST(ExportPacking, NearestPaletteIndex) {
    const std::vector<std::array<std::uint8_t, 3>> table{{0, 0, 0}, {255, 0, 0}, {10, 10, 10}, {200, 0, 0},
                                                         {255, 255, 255}, {5, 5, 5}, {9, 9, 9}, {10, 10, 10}};
    EXPECT_EQ(nearest_palette_index(table, std::nullopt, {10 / 255.0f, 10 / 255.0f, 10 / 255.0f}), 2u);
    EXPECT_EQ(nearest_palette_index(table, 2, {10 / 255.0f, 10 / 255.0f, 10 / 255.0f}), 7u);
    EXPECT_EQ(nearest_palette_index(table, std::nullopt, {0.9f, 0.1f, 0.0f}), 1u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(nearest_palette_index(table, std::nullopt, {nan, nan, nan}), 0u);
    EXPECT_EQ(nearest_palette_index({}, std::nullopt, {0, 0, 0}), 0u);
}

TEST(ExportPacking, SplitChannelAndTransparencyTiles) {
    const std::vector<std::uint8_t> data{1, 2, 3, 4, 5, 6, 7};
    const bool invert[] = {false, true};
    EXPECT_EQ(split_channel(data, 2, 0, 10, invert), (Plane{1, 3, 5, 7}));
    EXPECT_EQ(split_channel(data, 2, 1, 2, invert), (Plane{253, 251}));

    raster::Surface s(color::PixelFormat{color::ColorMode::Rgb, color::SampleType::U8, true});
    const float opaque[] = {0, 0, 0, 1};
    s.fill_rect({0, 0, 300, 10}, opaque);
    const float half[] = {0, 0, 0, 0.5f};
    s.fill_rect({299, 0, 300, 1}, half);
    EXPECT_FALSE(tile_has_transparency(s, {0, 0, 300, 10}, {0, 0}));
    EXPECT_TRUE(tile_has_transparency(s, {0, 0, 300, 10}, {1, 0}));
    EXPECT_FALSE(tile_has_transparency(s, {0, 0, 299, 10}, {1, 0}));  // outside the canvas
    EXPECT_TRUE(tile_has_transparency(s, {0, 0, 300, 300}, {0, 1}));  // absent tile, transparent default

    raster::Surface f(color::PixelFormat{color::ColorMode::Rgb, color::SampleType::F32, true});
    const float nan_alpha[] = {0, 0, 0, std::numeric_limits<float>::quiet_NaN()};
    f.fill_rect({0, 0, 1, 1}, nan_alpha);
    EXPECT_TRUE(tile_has_transparency(f, {0, 0, 1, 1}, {0, 0}));
}

TEST(ExportPacking, CmykConversionsGoThroughTheProcessTransform) {
    // Through the process-wide transform, paper white needs no ink and the
    // conversion back keeps alpha.
    const auto white = rgb_to_cmyk({1.5f, 1.0f, 1.0f});
    for (float c : white) EXPECT_NEAR(c, 0.0f, 0.01f);
    const CmykaPixel none{0, 0, 0, 0, 0.25f};
    const auto rgb = cmyk_colors_to_rgb({&none, 1});
    EXPECT_NEAR(rgb[0][0], 1.0f, 0.01f);
    EXPECT_EQ(rgb[0][3], 0.25f);
}

TEST(ExportPacking, ThumbnailOfSameSizeSamplesEveryPixelOnce) {
    ThumbnailAccumulator acc{100, 100, 100, 100, std::vector<std::array<float, 4>>(100 * 100)};
    std::vector<RgbaPixel> rows(100 * 100, RgbaPixel{0.0f, 0.5f, 1.0f, 0.5f});
    accumulate_thumbnail(acc, rows, 0);
    for (const auto& cell : acc.sums) {
        ASSERT_EQ(cell[3], 1.0f);
        ASSERT_FLOAT_EQ(cell[0], 0.5f);   // black at half alpha over white
        ASSERT_FLOAT_EQ(cell[1], 0.75f);
    }
}

}  // namespace
}  // namespace lf::io
