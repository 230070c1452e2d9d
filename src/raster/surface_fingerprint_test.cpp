#include "raster/surface_fingerprint.h"

#include <gtest/gtest.h>

namespace lf::raster {
namespace {

const color::PixelFormat kRgba8 = color::kRgba8;

TEST(SurfaceFingerprint, FormatAndDefaultWithoutTiles) {
    const Surface a = Surface::filled(kRgba8, {0.2f, 0.4f, 0.6f, 1});
    EXPECT_EQ(surface_fingerprint(a), surface_fingerprint(Surface::filled(kRgba8, {0.2f, 0.4f, 0.6f, 1})));
    EXPECT_NE(surface_fingerprint(a), surface_fingerprint(Surface::filled(kRgba8, {0.2f, 0.4f, 0.6f, 0})));
    EXPECT_NE(surface_fingerprint(Surface(color::kGray8)), surface_fingerprint(Surface(color::kRgbaF32)));
    EXPECT_NE(surface_fingerprint(Surface(color::PixelFormat{color::ColorMode::Rgb, color::SampleType::U8, false})),
              surface_fingerprint(Surface(color::PixelFormat{color::ColorMode::Rgb, color::SampleType::U8, true})));
}

TEST(SurfaceFingerprint, FollowsTileIdentityNotContent) {
    Surface a(kRgba8);
    const float red[] = {1, 0, 0, 1};
    a.set_pixel_f32(3, 3, red);
    a.set_pixel_f32(300, -5, red);
    const std::uint64_t before = surface_fingerprint(a);

    Surface copy = a;  // shares every tile
    EXPECT_EQ(surface_fingerprint(copy), before);
    copy.set_pixel_f32(4, 3, red);
    EXPECT_NE(surface_fingerprint(copy), before);
    EXPECT_EQ(surface_fingerprint(a), before);

    // The same bytes in a new tile are a new identity (a reused address
    // would not be: serials are never reused).
    Surface twin = a;
    twin.tiles[{0, 0}] = std::make_shared<Tile>(*a.tiles.at({0, 0}));
    EXPECT_TRUE(twin == a);
    EXPECT_NE(surface_fingerprint(twin), before);

    // The key takes part: the same tile elsewhere differs.
    Surface moved = a;
    moved.tiles.erase({0, 0});
    moved.tiles[{7, 0}] = a.tiles.at({0, 0});
    EXPECT_NE(surface_fingerprint(moved), before);

    // Writing a private tile in place renews its serial.
    Surface own(kRgba8);
    own.set_pixel_f32(0, 0, red);
    const std::uint64_t f0 = surface_fingerprint(own);
    own.set_pixel_f32(1, 0, red);
    EXPECT_NE(surface_fingerprint(own), f0);
}

TEST(Downsample, FactorsBelowTwoCopy) {
    Surface a = Surface::filled(kRgba8, {0, 0, 0, 0});
    const float px[] = {0.5f, 0.25f, 1, 1};
    a.set_pixel_f32(10, 20, px);
    for (std::uint32_t f : {0u, 1u}) {
        const Surface d = downsample(a, f);
        EXPECT_TRUE(d == a);
        EXPECT_EQ(surface_fingerprint(d), surface_fingerprint(a));
    }
}

TEST(Downsample, TakesTheTopLeftPixelOfEachBlock) {
    const color::PixelFormat fmt{color::ColorMode::Grayscale, color::SampleType::U16, true};
    Surface a = Surface::filled(fmt, {0.5f, 1.0f});
    const float one[] = {1.0f, 1.0f};
    const float quarter[] = {0.25f, 0.5f};
    a.set_pixel_f32(5, 5, one);       // not a block corner: lost
    a.set_pixel_f32(8, 4, quarter);   // (2, 1)
    a.set_pixel_f32(-8, 12, one);     // (-2, 3): bounds from floor(-8 / 4)
    a.set_pixel_f32(-7, 12, quarter); // inside the block of (-8, 12)
    const Surface d = downsample(a, 4);
    EXPECT_EQ(d.format, fmt);
    EXPECT_EQ(d.default_pixel, a.default_pixel);
    const auto at = [](const Surface& s, std::int32_t x, std::int32_t y) {
        std::vector<float> v(2);
        s.pixel_f32(x, y, v);
        return v;
    };
    EXPECT_EQ(at(d, 2, 1), at(a, 8, 4));
    EXPECT_EQ(at(d, -2, 3), at(a, -8, 12));
    EXPECT_EQ(at(d, 1, 1), at(a, 4, 4));  // the default
    EXPECT_EQ(d.content_bounds(), (geom::Rect{-2, 1, 3, 4}));

    Surface only_off_grid = Surface::filled(fmt, {0.5f, 1.0f});
    only_off_grid.set_pixel_f32(5, 5, one);
    EXPECT_TRUE(downsample(only_off_grid, 4).content_bounds().is_empty());
    EXPECT_TRUE(downsample(Surface(fmt), 4).tiles.empty());
}

TEST(Downsample, HugeFactorsAreLimited) {
    Surface a(color::kGray8);
    const float one[] = {1.0f};
    a.set_pixel_f32(1 << 20, 0, one);
    const Surface d = downsample(a, 1u << 30);
    EXPECT_EQ(d.content_bounds(), (geom::Rect{1, 0, 2, 1}));
}

}  // namespace
}  // namespace lf::raster
