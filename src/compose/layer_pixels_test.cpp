// Colour fill, masked erase and masked adjustment of layer pixels.

#include <gtest/gtest.h>

#include "compose/layer_pixels.h"

namespace lf::compose {
namespace {

raster::Surface opaque(std::array<float, 4> rgba) {
    raster::Surface s(color::kRgba8);
    s.fill_rect({0, 0, 4, 4}, rgba);
    return s;
}

raster::Surface mask_of(float v) {
    raster::Surface m(color::kGray8);
    m.fill_rect({0, 0, 4, 4}, std::array<float, 1>{v});
    return m;
}

std::vector<float> px(const raster::Surface& s, int x, int y) {
    std::vector<float> v(s.channel_count());
    s.pixel_f32(x, y, v);
    return v;
}

TEST(FillRect, CoverageWeightsTheColour) {
    raster::Surface s = opaque({0, 0, 0, 1});
    const raster::Surface before = s;
    const raster::Surface zero = mask_of(0);
    fill_rect_with_color(s, {0, 0, 4, 4}, {1, 1, 1, 1}, &zero, false);
    EXPECT_TRUE(s == before);
    const raster::Surface half = mask_of(0.5f);
    fill_rect_with_color(s, {0, 0, 4, 4}, {1, 1, 1, 1}, &half, false);
    EXPECT_NEAR(px(s, 1, 1)[0], 128 / 255.0f, 1e-6);  // 0.50196 coverage of the 8-bit mask
    EXPECT_EQ(px(s, 1, 1)[3], 1.0f);
    raster::Surface clear(color::kRgba8);
    fill_rect_with_color(clear, {0, 0, 1, 1}, {1, 0, 0, 1}, nullptr, true);
    EXPECT_EQ(px(clear, 0, 0), (std::vector<float>{1, 0, 0, 0}));
}

TEST(EraseRect, ScalesAlphaAndZeroesCleared) {
    raster::Surface s = opaque({0.2f, 0.4f, 0.6f, 1});
    erase_rect_through_mask(s, {0, 0, 1, 1}, nullptr);
    EXPECT_EQ(px(s, 0, 0), (std::vector<float>{0, 0, 0, 0}));
    const raster::Surface quarter = mask_of(0.25f);
    erase_rect_through_mask(s, {1, 0, 2, 1}, &quarter);
    EXPECT_NEAR(px(s, 1, 0)[3], 1 - 64 / 255.0f, 1.0 / 255);
    EXPECT_NEAR(px(s, 1, 0)[0], 0.2f, 1.0 / 255);
    raster::Surface no_alpha(color::PixelFormat{color::ColorMode::Rgb, color::SampleType::U8, false});
    no_alpha.fill_rect({0, 0, 1, 1}, std::array<float, 3>{1, 1, 1});
    const raster::Surface kept = no_alpha;
    erase_rect_through_mask(no_alpha, {0, 0, 1, 1}, nullptr);
    EXPECT_TRUE(no_alpha == kept);
    // Pixels erased to nothing leave no tiles behind.
    raster::Surface one(color::kRgba8);
    one.set_pixel_f32(3, 3, std::array<float, 4>{1, 1, 1, 1});
    erase_rect_through_mask(one, {0, 0, 8, 8}, nullptr);
    EXPECT_TRUE(one.tiles.empty());
}

TEST(AdjustPixels, InvertThroughAMaskAndEmptyContent) {
    raster::Surface s = opaque({0.2f, 0.4f, 0.6f, 1});
    const raster::Surface zero = mask_of(0);
    const raster::Surface before = s;
    apply_adjustment_to_layer_pixels(s, doc::Invert{}, &zero, color::ColorMode::Rgb);
    EXPECT_TRUE(s.read_interleaved({0, 0, 4, 4}) == before.read_interleaved({0, 0, 4, 4}));
    apply_adjustment_to_layer_pixels(s, doc::Invert{}, nullptr, color::ColorMode::Rgb);
    EXPECT_NEAR(px(s, 2, 2)[0], 0.8f, 1.0 / 255);
    EXPECT_NEAR(px(s, 2, 2)[2], 0.4f, 1.0 / 255);
    raster::Surface empty(color::kRgba8);
    apply_adjustment_to_layer_pixels(empty, doc::Invert{}, nullptr, color::ColorMode::Rgb);
    EXPECT_TRUE(empty.tiles.empty());
    // Grey layers go through grey, CMYK through colour management.
    raster::Surface gray(color::PixelFormat{color::ColorMode::Grayscale, color::SampleType::U8, true});
    gray.fill_rect({0, 0, 1, 1}, std::array<float, 2>{0.25f, 1});
    apply_adjustment_to_layer_pixels(gray, doc::Invert{}, nullptr, color::ColorMode::Grayscale);
    EXPECT_NEAR(px(gray, 0, 0)[0], 0.75f, 1.0 / 255);
}

TEST(ModeComponents, GreyIsWeightedAndAlphaAppended) {
    const auto g = color_to_mode_components({color::ColorMode::Grayscale, color::SampleType::U8, true}, {1, 0, 0, 0.5f});
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[0], 0.299f);
    EXPECT_EQ(g[1], 0.5f);
    EXPECT_EQ(color_to_mode_components({color::ColorMode::Rgb, color::SampleType::U8, false}, {1, 0, 0, 0.5f}).size(), 3u);
}

}  // namespace
}  // namespace lf::compose
