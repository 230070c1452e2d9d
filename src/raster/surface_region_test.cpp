#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "color/convert.h"
#include "raster/surface.h"

namespace lf::raster {
namespace {

using color::ColorMode;
using color::PixelFormat;
using color::SampleType;
using geom::Rect;

constexpr PixelFormat kGray8 = color::kGray8;
constexpr PixelFormat kGrayA8{ColorMode::Grayscale, SampleType::U8, true};
constexpr PixelFormat kRgba8 = color::kRgba8;
constexpr PixelFormat kRgb8{ColorMode::Rgb, SampleType::U8, false};
constexpr PixelFormat kRgbF32{ColorMode::Rgb, SampleType::F32, false};
constexpr PixelFormat kRgbaF32 = color::kRgbaF32;
constexpr PixelFormat kCmykA16{ColorMode::Cmyk, SampleType::U16, true};
constexpr PixelFormat kLabA8{ColorMode::Lab, SampleType::U8, true};

template <class Fn>
std::string panic_text(Fn&& fn) {
    try {
        fn();
    } catch (const Panic& p) {
        return p.what();
    }
    return "(no panic)";
}

std::vector<TileKey> keys_of(const Surface& s) {
    std::vector<TileKey> out;
    for (const auto& [k, t] : s.tiles) out.push_back(k);
    return out;
}

TEST(SurfaceRegion, EmptyRectanglesReadNothingAndWriteOnlyEmptySpans) {
    Surface s(kRgba8);
    EXPECT_TRUE(s.read_f32({5, 5, 5, 10}).empty());
    EXPECT_TRUE(s.read_interleaved({5, 5, 2, 10}).empty());
    s.write_f32({5, 5, 5, 10}, {});
    s.write_interleaved({5, 5, 5, 10}, {});
    EXPECT_TRUE(s.tiles.empty());
    const std::vector<float> one(4, 0.0f);
    EXPECT_EQ(panic_text([&] { s.write_f32({5, 5, 5, 10}, one); }), "region data length mismatch (left: 4, right: 0)");
}

TEST(SurfaceRegion, ReadPlacesStoredPixelsAmongDefaults) {
    Surface s = Surface::filled(kRgbF32, {0.5f, -2.0f, 7.0f});
    const float px[] = {1.0f, 2.0f, 3.0f};
    s.set_pixel_f32(-1, -1, px);
    const std::vector<float> r = s.read_f32({-2, -2, 2, 2});
    ASSERT_EQ(r.size(), 48u);
    for (std::size_t p = 0; p < 16; ++p) {
        const std::array<float, 3> want = p == 5 ? std::array{1.0f, 2.0f, 3.0f} : std::array{0.5f, -2.0f, 7.0f};
        EXPECT_THAT(std::vector<float>(r.begin() + 3 * p, r.begin() + 3 * p + 3), testing::ElementsAreArray(want)) << p;
    }
    EXPECT_EQ(s.tiles.size(), 1u);

    std::vector<float> reused(1000, 9.0f);
    s.read_f32_into({-2, -2, 2, 2}, reused);
    EXPECT_EQ(reused, r);
}

TEST(SurfaceRegion, WritesQuantiseU8AndU16AndKeepF32Bits) {
    Surface g(kGray8);
    const float vals[] = {1.2f, -0.1f, 0.5f, std::nanf("")};
    g.write_f32({0, 0, 4, 1}, vals);
    EXPECT_THAT(g.read_interleaved({0, 0, 4, 1}), testing::ElementsAre(255, 0, 128, 0));
    EXPECT_THAT(g.read_f32({0, 0, 3, 1}), testing::ElementsAre(1.0f, 0.0f, 128 / 255.0f));

    Surface w(PixelFormat{ColorMode::Grayscale, SampleType::U16, false});
    w.write_f32({0, 0, 2, 1}, std::array{1.5f, 0.5f});
    EXPECT_THAT(w.read_interleaved({0, 0, 2, 1}), testing::ElementsAre(0xFF, 0xFF, 0x00, 0x80));

    Surface f(kRgbF32);
    const float odd[] = {-0.25f, 1.75f, -0.0f};
    f.write_f32({3, 3, 4, 4}, odd);
    const auto back = f.read_f32({3, 3, 4, 4});
    EXPECT_EQ(std::memcmp(back.data(), odd, sizeof odd), 0);
}

// The row loops convert many samples at once; every value must come out as
// the one-sample rules give it, rounding edges and non-finite values included.
TEST(SurfaceRegion, BulkSampleConversionMatchesTheSingleSampleRules) {
    std::vector<float> values = {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY, -0.0f, 0.0f, 1e-40f,
                                 0.5f, 0.998f, 1.0f, 1.5f, -0.1f, 2.0f / 255.0f};
    for (int k = 0; k < 256; ++k) {
        const float edge = (static_cast<float>(k) + 0.5f) / 255.0f;
        values.push_back(edge);
        values.push_back(std::nextafter(edge, 0.0f));
        values.push_back(std::nextafter(edge, 1.0f));
        values.push_back(static_cast<float>(k) / 255.0f);
    }
    while (values.size() % 4 != 0) values.push_back(0.25f);
    const Rect r{-3, 0, static_cast<std::int32_t>(values.size() / 4) - 3, 1};
    for (const PixelFormat f : {kRgba8, PixelFormat{ColorMode::Rgb, SampleType::U16, true}}) {
        Surface s(f);
        s.write_f32(r, values);
        const auto bytes = s.read_interleaved(r);
        std::vector<std::uint8_t> want(bytes.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            color::store_sample(want.data() + i * f.bytes_per_sample(), f.sample, values[i]);
        EXPECT_EQ(bytes, want);
        const auto back = s.read_f32(r);
        for (std::size_t i = 0; i < back.size(); ++i)
            ASSERT_EQ(back[i], color::load_sample(want.data() + i * f.bytes_per_sample(), f.sample)) << i;
    }
}

TEST(SurfaceRegion, WritesCreateTheTilesTheyTouchAndReadsNone) {
    Surface s(kGray8);
    (void)s.read_f32({250, 0, 260, 1});
    (void)s.read_interleaved({-600, -600, 600, 600});
    std::vector<std::array<float, 4>> rgba(4);
    s.read_rgba_f32({-1, -1, 1, 1}, rgba, &color::pixel_to_srgb);
    std::vector<std::uint32_t> packed(4);
    s.to_rgba8({-1, -1, 1, 1}, packed);
    EXPECT_TRUE(s.tiles.empty());

    s.write_f32({250, 0, 260, 1}, std::vector<float>(10, 0.0f));
    EXPECT_THAT(keys_of(s), testing::ElementsAre(TileKey{0, 0}, TileKey{1, 0}));

    Surface f(kGray8);
    f.fill_rect({0, 0, 300, 10}, std::array{0.0f});
    EXPECT_THAT(keys_of(f), testing::ElementsAre(TileKey{0, 0}, TileKey{1, 0}));
}

TEST(SurfaceRegion, LengthMismatchesAndShortSpansPanic) {
    Surface s(kRgba8);
    const std::vector<std::uint8_t> bytes(4 * 6 + 1);
    EXPECT_EQ(panic_text([&] { s.write_interleaved({0, 0, 3, 2}, bytes); }),
              "interleaved length mismatch (left: 25, right: 24)");
    EXPECT_EQ(panic_text([&] { (void)Surface::from_interleaved(kRgba8, {0, 0, 3, 2}, bytes); }),
              "interleaved length mismatch (left: 25, right: 24)");
    EXPECT_EQ(panic_text([&] { s.write_f32({0, 0, 3, 2}, std::vector<float>(23)); }),
              "region data length mismatch (left: 23, right: 24)");
    // fill_rect checks the colour even for an empty rectangle.
    EXPECT_NE(panic_text([&] { s.fill_rect({}, std::array{1.0f, 1.0f, 1.0f}); }), "(no panic)");
    std::vector<std::array<float, 4>> short_rgba(5);
    EXPECT_NE(panic_text([&] { s.read_rgba_f32({0, 0, 3, 2}, short_rgba, &color::pixel_to_srgb); }), "(no panic)");
    std::vector<std::uint32_t> short_packed(5);
    EXPECT_NE(panic_text([&] { s.to_rgba8({0, 0, 3, 2}, short_packed); }), "(no panic)");
    EXPECT_TRUE(s.tiles.empty());
}

// Random bytes over a rectangle spanning four tiles around the origin: the raw
// bytes come back unchanged, the f32 read matches the sample decoding, and
// writing the f32 values back reproduces the bytes for every sample type.
TEST(SurfaceRegion, RoundTripsAcrossTileEdgesForEverySampleType) {
    std::mt19937 rng(11);
    for (const PixelFormat f : {kGray8, kRgba8, kCmykA16, kRgbaF32}) {
        const Rect r{-70, -3, 190, 260};
        std::vector<std::uint8_t> bytes(f.bytes_per_pixel() * static_cast<std::size_t>(r.area()));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        if (f.sample == SampleType::F32) {  // keep floats finite and ordinary
            for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i + 3] = 0x3F;
        }
        Surface s = Surface::from_interleaved(f, r, bytes);
        EXPECT_EQ(s.tiles.size(), 6u);
        EXPECT_EQ(s.read_interleaved(r), bytes);

        const std::vector<float> values = s.read_f32(r);
        ASSERT_EQ(values.size(), f.channel_count() * static_cast<std::size_t>(r.area()));
        for (std::size_t i = 0; i < values.size(); i += 97)
            ASSERT_EQ(values[i], color::read_sample_f32(bytes, f.sample, i)) << i;

        Surface again(f);
        again.write_f32(r, values);
        EXPECT_EQ(again.read_interleaved(r), bytes);

        // A sub-rectangle reads the matching slice.
        const Rect sub{-1, 250, 1, 258};
        const auto part = s.read_interleaved(sub);
        const std::size_t bpp = f.bytes_per_pixel();
        for (std::int32_t y = sub.y0; y < sub.y1; ++y) {
            const std::size_t src = (static_cast<std::size_t>(y - r.y0) * 260 + (sub.x0 - r.x0)) * bpp;
            const std::size_t dst = static_cast<std::size_t>(y - sub.y0) * 2 * bpp;
            ASSERT_TRUE(std::equal(part.begin() + dst, part.begin() + dst + 2 * bpp, bytes.begin() + src));
        }
    }
}

TEST(SurfaceRegion, FromInterleavedZerosArePrunedAway) {
    Surface s = Surface::from_interleaved(kRgba8, {-10, -10, 300, 20}, std::vector<std::uint8_t>(310 * 30 * 4, 0));
    EXPECT_EQ(s.tiles.size(), 6u);
    EXPECT_EQ(s.content_bounds(), Rect{});
    s.prune_default_tiles();
    EXPECT_TRUE(s.tiles.empty());
}

TEST(SurfaceRegion, FillSetsEveryPixelOfTheRectangleOnly) {
    Surface s = Surface::filled(kRgba8, {0, 0, 0, 0});
    s.fill_rect({250, -5, 260, 5}, std::array{1.0f, 0.5f, 0.0f, 1.0f, 99.0f});
    EXPECT_EQ(s.content_bounds(), (Rect{250, -5, 260, 5}));
    const auto bytes = s.read_interleaved({250, -5, 260, 5});
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        ASSERT_THAT(std::vector<std::uint8_t>(bytes.begin() + i, bytes.begin() + i + 4),
                    testing::ElementsAre(255, 128, 0, 255));
}

TEST(SurfaceRegion, SampleChannelRowWalksTileColumns) {
    Surface s = Surface::filled(kGrayA8, {0.0f, 1.0f});
    for (std::int32_t x = 240; x < 270; ++x) s.set_pixel_f32(x, 7, std::array{static_cast<float>(x - 200) / 255.0f, 1.0f});
    s.set_pixel_f32(-3, 7, std::array{0.5f, 1.0f});

    std::vector<float> out(4);
    for (std::int32_t step : {0, 1}) {
        s.sample_channel_row(7, 250, step, 0, out);
        EXPECT_THAT(out, testing::ElementsAre(50 / 255.0f, 51 / 255.0f, 52 / 255.0f, 53 / 255.0f));
    }
    s.sample_channel_row(7, 250, 3, 0, out);
    EXPECT_THAT(out, testing::ElementsAre(50 / 255.0f, 53 / 255.0f, 56 / 255.0f, 59 / 255.0f));
    s.sample_channel_row(7, 250, 3, 1, out);
    EXPECT_THAT(out, testing::Each(1.0f));
    // Crossing from tile column -1 into 0, and rows without tiles.
    s.sample_channel_row(7, -3, 2, 0, out);
    EXPECT_THAT(out, testing::ElementsAre(128 / 255.0f, 0.0f, 0.0f, 0.0f));
    s.sample_channel_row(300, 0, 100, 0, out);
    EXPECT_THAT(out, testing::Each(0.0f));
    // Columns beyond the 32-bit range read the default.
    s.sample_channel_row(7, 2147483000, 1000000, 0, out);
    EXPECT_THAT(out, testing::Each(0.0f));
    EXPECT_NE(panic_text([&] { s.sample_channel_row(7, 0, 1, 2, out); }), "(no panic)");
}

TEST(SurfaceRegion, RgbaReadsTakeTheShortCutsWithTheConvertersValues) {
    // Every grey/alpha pair and a spread of RGBA pixels, read through the 8-bit
    // short cuts, equal what both converters give.
    Surface g(kGrayA8);
    std::vector<std::uint8_t> ga(256 * 256 * 2);
    for (std::size_t i = 0; i < 65536; ++i) {
        ga[2 * i] = static_cast<std::uint8_t>(i & 255);
        ga[2 * i + 1] = static_cast<std::uint8_t>(i >> 8);
    }
    g.write_interleaved({0, 0, 256, 256}, ga);
    std::vector<std::array<float, 4>> out(65536 + 256);
    g.read_rgba_f32({0, 0, 256, 257}, out, &color::pixel_to_srgb);
    for (std::size_t i = 0; i < 65536; ++i) {
        const float v[] = {ga[2 * i] / 255.0f, ga[2 * i + 1] / 255.0f};
        ASSERT_EQ(out[i], color::pixel_to_srgb(kGrayA8, v)) << i;
        ASSERT_EQ(out[i], pixel_to_srgb_unclamped(kGrayA8, v)) << i;
    }
    EXPECT_EQ(out[65536], (std::array{0.0f, 0.0f, 0.0f, 0.0f}));

    // Other formats go through the converter, defaults included.
    Surface lab = Surface::filled(kLabA8, {0.5f, 128 / 255.0f, 128 / 255.0f, 1.0f});
    lab.set_pixel_f32(0, 0, std::array{0.5f, 1.0f, 0.0f, 0.5f});
    std::vector<std::array<float, 4>> two(2);
    lab.read_rgba_f32({0, 0, 2, 1}, two, &pixel_to_srgb_unclamped);
    EXPECT_EQ(two[0], pixel_to_srgb_unclamped(kLabA8, lab.read_f32({0, 0, 1, 1})));
    EXPECT_EQ(two[1], pixel_to_srgb_unclamped(kLabA8, lab.default_pixel_f32()));
}

TEST(SurfaceRegion, ToRgba8PacksClampedDisplayPixels) {
    Surface f = Surface::filled(kRgbaF32, {0.0f, 0.0f, 1.0f, 0.5f});
    f.set_pixel_f32(0, 0, std::array{1.5f, -0.2f, 0.5f, 1.0f});
    f.set_pixel_f32(1, 0, std::array{std::nanf(""), 0.2f, 0.998f, 1.0f});
    std::array<std::uint32_t, 3> out{};
    f.to_rgba8({0, 0, 3, 1}, out);
    EXPECT_EQ(out[0], 0xFF8000FFu);           // bytes 255, 0, 128, 255
    EXPECT_EQ(out[1], 0xFFFE3300u);           // NaN gives 0; 0.2 -> 51; 0.998 -> 254
    EXPECT_EQ(out[2], 0x80FF0000u);           // the tile's untouched pixel holds the default
    std::array<std::uint32_t, 1> far{};
    f.to_rgba8({-1000, 0, -999, 1}, far);     // no tile: the packed default
    EXPECT_EQ(far[0], 0x80FF0000u);

    Surface rgba = Surface::filled(kRgba8, {0.1f, 0.2f, 0.3f, 0.4f});
    rgba.set_pixel_f32(5, 5, std::array{1.0f, 0.5f, 0.25f, 0.75f});
    std::array<std::uint32_t, 2> pair{};
    rgba.to_rgba8({5, 5, 7, 6}, pair);
    EXPECT_EQ(pair[0], 0xBF4080FFu);
    EXPECT_EQ(pair[1], 0x664D331Au);

    Surface gray(kGray8);
    gray.set_pixel_f32(0, 0, std::array{0.5f});
    std::array<std::uint32_t, 1> g{};
    gray.to_rgba8({0, 0, 1, 1}, g);
    EXPECT_EQ(g[0], 0xFF808080u);
}

TEST(SurfaceRegion, PixelSrgbConvertsOnePixel) {
    Surface s = Surface::filled(PixelFormat{ColorMode::Cmyk, SampleType::U8, false}, {0.0f, 0.0f, 0.0f, 0.0f});
    s.set_pixel_f32(3, 3, std::array{0.0f, 0.0f, 0.0f, 1.0f});
    const float black[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float white[] = {0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(s.pixel_srgb(3, 3), color::pixel_to_srgb(s.format, black));
    EXPECT_EQ(s.pixel_srgb(4, 3), color::pixel_to_srgb(s.format, white));
}

TEST(PixelConversion, UnclampedLabKeepsOutOfGamutAndReadsMissingValues) {
    constexpr PixelFormat lab{ColorMode::Lab, SampleType::F32, false};
    const float vivid[] = {0.5f, (100.0f + 128.0f) / 255.0f, 128 / 255.0f};
    const auto u = pixel_to_srgb_unclamped(lab, vivid);
    EXPECT_GT(u[0], 1.0f);
    EXPECT_LT(u[1], 0.0f);
    EXPECT_EQ(u[3], 1.0f);
    const auto c = color::pixel_to_srgb(lab, vivid);
    EXPECT_NEAR(c[0], 1.0f, 1e-6f);
    EXPECT_EQ(c[1], 0.0f);

    constexpr PixelFormat laba{ColorMode::Lab, SampleType::F32, true};
    EXPECT_EQ(pixel_to_srgb_unclamped(laba, vivid)[3], 0.0f);  // alpha missing
    const auto none = pixel_to_srgb_unclamped(lab, {});
    const auto expect = color::lab_to_srgb(0.0f, -128.0f, -128.0f);
    EXPECT_EQ(none, (std::array{expect[0], expect[1], expect[2], 1.0f}));

    const float rgb[] = {1.5f, -0.5f, 0.2f, 0.7f};
    EXPECT_EQ(pixel_to_srgb_unclamped(kRgbaF32, rgb), (std::array{1.5f, -0.5f, 0.2f, 0.7f}));
}

TEST(PixelConversion, ConvertPixelKeepsChannelsWithinAModeAndGoesThroughSrgbBetweenModes) {
    const float rgba[] = {0.2f, 0.4f, 0.6f, 0.3f};
    EXPECT_THAT(convert_pixel_f32(kRgba8, kRgb8, rgba), testing::ElementsAre(0.2f, 0.4f, 0.6f));
    EXPECT_THAT(convert_pixel_f32(kRgb8, kRgba8, rgba), testing::ElementsAre(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_THAT(convert_pixel_f32(kRgba8, kRgbaF32, rgba), testing::ElementsAre(0.2f, 0.4f, 0.6f, 0.3f));
    EXPECT_EQ(convert_pixel_f32(kRgba8, kGrayA8, rgba),
              color::srgb_to_pixel(kGrayA8, color::pixel_to_srgb(kRgba8, rgba)));
    EXPECT_NE(panic_text([&] { (void)convert_pixel_f32(kRgb8, kRgba8, std::span(rgba, 2)); }), "(no panic)");
}

TEST(SurfaceConvert, KeepsTileKeysAndConvertsEveryPixel) {
    Surface s = Surface::filled(kRgba8, {0.0f, 0.0f, 0.0f, 1.0f});
    s.fill_rect({0, 0, 10, 10}, std::array{0.0f, 0.0f, 0.0f, 1.0f});  // equals the default
    s.set_pixel_f32(600, -1, std::array{1.0f, 0.5f, 0.25f, 0.5f});
    s.set_pixel_f32(601, -1, std::array{128 / 255.0f, 1 / 255.0f, 0.0f, 0.0f});

    const Surface f = s.convert(kRgbaF32);
    EXPECT_EQ(keys_of(f), keys_of(s));
    EXPECT_THAT(f.default_pixel_f32(), testing::ElementsAre(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_THAT(f.read_f32({600, -1, 602, 0}),
                testing::ElementsAre(1.0f, 128 / 255.0f, 64 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1 / 255.0f, 0.0f, 0.0f));
    EXPECT_EQ(s.convert(kRgbaF32).convert(kRgba8), s);  // U8 through F32 comes back exactly

    const Surface no_alpha = s.convert(kRgb8);
    EXPECT_THAT(no_alpha.read_f32({600, -1, 601, 0}), testing::ElementsAre(1.0f, 128 / 255.0f, 64 / 255.0f));
    EXPECT_THAT(no_alpha.convert(kRgba8).read_f32({601, -1, 602, 0}),
                testing::ElementsAre(128 / 255.0f, 1 / 255.0f, 0.0f, 1.0f));

    // Across modes every pixel goes through sRGB, tile by tile.
    const Surface gray = s.convert(kGrayA8);
    EXPECT_EQ(keys_of(gray), keys_of(s));
    const float px[] = {1.0f, 128 / 255.0f, 64 / 255.0f, 128 / 255.0f};
    std::vector<std::uint8_t> want(2);
    color::write_samples_f32(kGrayA8, color::srgb_to_pixel(kGrayA8, color::pixel_to_srgb(kRgba8, px)), want);
    EXPECT_EQ(gray.read_interleaved({600, -1, 601, 0}), want);
    EXPECT_EQ(s.tiles.size(), 2u);  // the source is unchanged
}

}  // namespace
}  // namespace lf::raster
