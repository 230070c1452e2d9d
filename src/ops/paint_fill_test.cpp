#include "ops/paint_fill.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "color/convert.h"
#include "core/parallel.h"

namespace lf::ops {
namespace {

using color::BlendMode;
using color::ColorMode;
using color::PixelFormat;
using color::SampleType;
using geom::Rect;

constexpr PixelFormat kRgba8 = color::kRgba8;
constexpr PixelFormat kRgbaF32 = color::kRgbaF32;
constexpr PixelFormat kRgb8{ColorMode::Rgb, SampleType::U8, false};

std::vector<std::uint8_t> full_mask(const Rect& r, std::uint8_t v = 255) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(r.area()), v);
}

TEST(WorkRects, FollowTheTileGrid) {
    EXPECT_THAT(tile_work_rects({-10, -10, 300, 20}),
                testing::ElementsAre(Rect{-10, -10, 0, 0}, Rect{0, -10, 256, 0}, Rect{256, -10, 300, 0},
                                     Rect{-10, 0, 0, 20}, Rect{0, 0, 256, 20}, Rect{256, 0, 300, 20}));
    EXPECT_THAT(tile_work_rects({5, 5, 6, 6}), testing::ElementsAre(Rect{5, 5, 6, 6}));
    EXPECT_TRUE(tile_work_rects({5, 5, 5, 6}).empty());
}

TEST(MaskedFill, MaskOutsideTheAreaTouchesNothing) {
    const raster::Surface layer(kRgba8);
    const Rect mask_rect{1000, 1000, 1010, 1010};
    const auto bytes = full_mask(mask_rect);
    FillParams p{.layer = layer, .mask = {mask_rect, bytes}, .color = {1, 0, 0, 1}};
    EXPECT_TRUE(fill_masked({0, 0, 500, 500}, p).empty());
}

TEST(MaskedFill, NormalFillCoversAndComposites) {
    raster::Surface layer(kRgbaF32);  // transparent black
    layer.fill_rect({0, 0, 2, 1}, std::array{0.0f, 1.0f, 0.0f, 1.0f});  // two opaque green pixels
    const Rect r{0, 0, 4, 1};
    const std::vector<std::uint8_t> mask{255, 255, 255, 0};
    FillParams p{.layer = layer, .mask = {r, mask}, .opacity = 1.0f, .color = {0.3f, 0.6f, 0.9f, 1.0f}};
    auto full = fill_masked(r, p);
    p.opacity = 0.5f;
    auto half = fill_masked(r, p);
    write_patches(layer, full);
    EXPECT_THAT(layer.read_f32(r), testing::ElementsAre(0.3f, 0.6f, 0.9f, 1.0f,  //
                                                        0.3f, 0.6f, 0.9f, 1.0f,  //
                                                        0.3f, 0.6f, 0.9f, 1.0f,  //
                                                        0.0f, 0.0f, 0.0f, 0.0f));
    // Coverage 0.5: over green half way, over transparency the colour at alpha 0.5.
    ASSERT_EQ(half.size(), 1u);
    EXPECT_THAT(half[0].values, testing::ElementsAre(0.15f, 0.8f, 0.45f, 1.0f,  //
                                                     0.15f, 0.8f, 0.45f, 1.0f,  //
                                                     0.3f, 0.6f, 0.9f, 0.5f,    //
                                                     0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(MaskedFill, PreserveTransparencyAndBlendModes) {
    raster::Surface layer(kRgbaF32);
    layer.set_pixel_f32(1, 0, std::array{0.5f, 0.5f, 0.5f, 1.0f});
    const Rect r{0, 0, 2, 1};
    const auto mask = full_mask(r);
    FillParams p{.layer = layer, .mask = {r, mask}, .color = {0.5f, 1.0f, 0.0f, 1.0f},
                 .mode = BlendMode::Multiply, .preserve_transparency = true};
    const auto out = fill_masked(r, p);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].values[3], 0.0f);  // the transparent pixel stays transparent
    EXPECT_THAT(std::vector<float>(out[0].values.begin() + 4, out[0].values.end()),
                testing::ElementsAre(0.25f, 0.5f, 0.0f, 1.0f));
}

TEST(MaskedFill, TransparentColourRewritesEightBitPixelsUnchanged) {
    raster::Surface layer(kRgb8);
    std::vector<std::uint8_t> bytes(256 * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    layer.write_interleaved({0, 0, 256, 1}, bytes);
    const Rect r{0, 0, 256, 1};
    const auto mask = full_mask(r);
    FillParams p{.layer = layer, .mask = {r, mask}, .color = {1, 0, 0, 0.0f}};
    const auto out = fill_masked(r, p);
    ASSERT_EQ(out.size(), 1u);  // covered, so rewritten
    raster::Surface after = layer;
    write_patches(after, out);
    EXPECT_EQ(after.read_interleaved(r), bytes);
}

TEST(MaskedFill, SelectionAndMaskScaleCoverage) {
    const raster::Surface layer(kRgbaF32);
    raster::Surface selection(color::kGray8);  // selects nothing by default
    selection.set_pixel_f32(1, 0, std::array{1.0f});
    selection.set_pixel_f32(2, 0, std::array{0.5f});
    selection.set_pixel_f32(3, 0, std::array{1.0f});
    const Rect r{0, 0, 4, 1};
    const std::vector<std::uint8_t> mask{255, 255, 255, 51};
    FillParams p{.layer = layer, .mask = {r, mask}, .selection = &selection, .color = {1, 1, 1, 1}};
    const auto out = fill_masked(r, p);
    ASSERT_EQ(out.size(), 1u);
    const auto& v = out[0].values;
    EXPECT_EQ(v[3], 0.0f);
    EXPECT_EQ(v[7], 1.0f);
    EXPECT_FLOAT_EQ(v[11], 128 / 255.0f);
    EXPECT_FLOAT_EQ(v[15], 0.2f);
}

TEST(MaskedFill, WrongMaskLengthPanics) {
    const raster::Surface layer(kRgba8);
    const std::vector<std::uint8_t> mask(3);
    FillParams p{.layer = layer, .mask = {{0, 0, 2, 2}, mask}};
    EXPECT_THROW(fill_masked({0, 0, 2, 2}, p), Panic);
}

TEST(MaskedFill, CmykAndLabLayersRoundTripThroughSrgb) {
    for (const PixelFormat f : {PixelFormat{ColorMode::Cmyk, SampleType::F32, true},
                                PixelFormat{ColorMode::Lab, SampleType::F32, true},
                                PixelFormat{ColorMode::Grayscale, SampleType::U16, false}}) {
        const raster::Surface layer(f);
        const Rect r{0, 0, 1, 1};
        const auto mask = full_mask(r);
        FillParams p{.layer = layer, .mask = {r, mask}, .color = {0.2f, 0.4f, 0.6f, 1.0f}};
        const auto out = fill_masked(r, p);
        ASSERT_EQ(out.size(), 1u);
        const std::vector<float> want = color::srgb_to_pixel(f, {0.2f, 0.4f, 0.6f, 1.0f});
        EXPECT_EQ(out[0].values, want) << int(f.mode);
    }
}

}  // namespace
}  // namespace lf::ops
