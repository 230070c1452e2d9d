#include "ops/magic_erase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lf::ops {
namespace {

using color::ColorMode;
using color::PixelFormat;
using color::SampleType;
using geom::Rect;

TEST(MagicErase, RemovesAlphaByCoverage) {
    raster::Surface layer(color::kRgba8);
    layer.fill_rect({0, 0, 3, 1}, std::array{0.2f, 0.4f, 0.6f, 200 / 255.0f});
    const Rect r{0, 0, 3, 1};
    const std::vector<std::uint8_t> mask{255, 255, 0};
    MagicEraseParams p{.layer = layer, .mask = {r, mask}, .opacity = 1.0f};
    auto all = magic_erase(r, p);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_THAT(all[0].bytes, testing::ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 51, 102, 153, 200));
    p.opacity = 0.25f;
    auto quarter = magic_erase(r, p);
    EXPECT_THAT(quarter[0].bytes, testing::ElementsAre(51, 102, 153, 150, 51, 102, 153, 150, 51, 102, 153, 200));

    raster::Surface f32(color::kRgbaF32);
    f32.set_pixel_f32(0, 0, std::array{0.5f, 0.5f, 0.5f, 0.8f});
    const std::vector<std::uint8_t> one{255};
    MagicEraseParams q{.layer = f32, .mask = {{0, 0, 1, 1}, one}, .opacity = 0.5f};
    auto f = magic_erase({0, 0, 1, 1}, q);
    write_patches(f32, f);
    std::array<float, 4> px{};
    f32.pixel_f32(0, 0, px);
    EXPECT_THAT(px, testing::ElementsAre(0.5f, 0.5f, 0.5f, 0.4f));
}

TEST(MagicErase, OpaqueLayersChangeOnlyWithAnEraseToColour) {
    raster::Surface layer(PixelFormat{ColorMode::Rgb, SampleType::U8, false});
    layer.fill_rect({0, 0, 2, 1}, std::array{0.0f, 1.0f, 0.2f});
    const Rect r{0, 0, 2, 1};
    const std::vector<std::uint8_t> mask{255, 128};
    MagicEraseParams p{.layer = layer, .mask = {r, mask}};
    const auto same = magic_erase(r, p);
    ASSERT_EQ(same.size(), 1u);  // returned although nothing changed
    EXPECT_EQ(same[0].bytes, layer.read_interleaved(r));

    p.erase_to = std::vector<float>{1.0f, 1.0f, 1.0f};
    const auto to_white = magic_erase(r, p);
    EXPECT_THAT(to_white[0].bytes, testing::ElementsAre(255, 255, 255, 128, 255, 153));

    p.erase_to = std::vector<float>{1.0f};
    EXPECT_THROW(magic_erase(r, p), Panic);
}

TEST(MagicErase, OpacityIsHeldToAFraction) {
    raster::Surface layer(color::kRgba8);
    layer.fill_rect({0, 0, 1, 1}, std::array{0.2f, 0.4f, 0.6f, 1.0f});
    const std::vector<std::uint8_t> mask{128};
    MagicEraseParams p{.layer = layer, .mask = {{0, 0, 1, 1}, mask}, .opacity = NAN};
    EXPECT_TRUE(magic_erase({0, 0, 1, 1}, p).empty());  // NaN erases nothing
    p.opacity = -1.0f;
    EXPECT_TRUE(magic_erase({0, 0, 1, 1}, p).empty());
    p.opacity = 7.0f;  // as 1: byte 128 keeps 127/255 of the alpha
    const auto out = magic_erase({0, 0, 1, 1}, p);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes[3], 127);
}

TEST(MagicErase, SkipsRectanglesWithoutMaskAndPrunesOnWriteBack) {
    raster::Surface layer(color::kRgba8);
    layer.fill_rect({0, 0, 512, 10}, std::array{1.0f, 1.0f, 1.0f, 1.0f});
    const Rect mask_rect{0, 0, 256, 10};
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(mask_rect.area()), 255);
    MagicEraseParams p{.layer = layer, .mask = {mask_rect, mask}};
    const auto out = magic_erase({0, 0, 512, 10}, p);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rect, mask_rect);
    write_patches(layer, out);
    EXPECT_THAT(layer.tiles, testing::SizeIs(1));  // the erased tile is gone
    EXPECT_EQ(layer.content_bounds(), (Rect{256, 0, 512, 10}));

    std::fill(mask.begin(), mask.end(), 0);
    EXPECT_TRUE(magic_erase({0, 0, 512, 10}, p).empty());
}

TEST(MagicErase, SelectionScalesCoverage) {
    raster::Surface layer(color::kRgba8);
    layer.fill_rect({0, 0, 2, 1}, std::array{0.0f, 0.0f, 0.0f, 1.0f});
    raster::Surface selection = raster::Surface::filled(color::kGray8, {0.5f});
    selection.set_pixel_f32(1, 0, std::array{0.0f});
    const std::vector<std::uint8_t> mask{255, 255};
    MagicEraseParams p{.layer = layer, .mask = {{0, 0, 2, 1}, mask}, .selection = &selection};
    const auto out = magic_erase({0, 0, 2, 1}, p);
    // (1 - 128/255) * 255 + 0.5 = 127.5 -> 127
    EXPECT_THAT(out[0].bytes, testing::ElementsAre(0, 0, 0, 127, 0, 0, 0, 255));
}

}  // namespace
}  // namespace lf::ops
