#include "gpu/page_encoding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "color/convert.h"
#include "gpu/half_float.h"

namespace lf::gpu {
namespace {

using color::ColorMode;
using color::PixelFormat;
using color::SampleType;

std::uint16_t u16_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
float f32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= std::uint32_t{b[at + i]} << (8 * i);
    return std::bit_cast<float>(u);
}

// An 8-bit RGBA surface with one tile at (1, 0) holding a gradient of values.
raster::Surface rgba8_with_tile() {
    raster::Surface s(color::kRgba8);
    auto bytes = s.tile_mut(1, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 1024) & 0xFF);
    return s;
}

TEST(PageEncoding, StoredRgba8TileCopiesAndConvertsAlike) {
    const raster::Surface s = rgba8_with_tile();
    const raster::Tile* tile = s.tiles.begin()->second.get();
    const auto copy = encode_page_pixels(s, tile, PageEncoding::Rgba8Copy, 1, 0);
    EXPECT_EQ(copy, tile->bytes);
    EXPECT_EQ(copy.size(), 262144u);
    EXPECT_EQ(encode_page_pixels(s, tile, PageEncoding::Rgba8Convert, 1, 0), tile->bytes);
}

TEST(PageEncoding, TransparentDefaultPageIsZeroInEveryRgbaCode) {
    const raster::Surface s(color::kRgba8);
    for (auto code : {PageEncoding::Rgba8Copy, PageEncoding::Rgba8Convert, PageEncoding::Rgba16Float,
                      PageEncoding::Rgba32Float}) {
        const auto bytes = encode_page_pixels(s, nullptr, code, 0, 0);
        EXPECT_EQ(bytes.size(), 65536u * texel_bytes(code));
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(PageEncoding, DefaultPixelPerCode) {
    const PixelFormat f32rgba{ColorMode::Rgb, SampleType::F32, true};
    const raster::Surface s = raster::Surface::filled(f32rgba, {1.0f, 0.0f, 1.5f, 0.5f});
    const auto half = encode_page_pixels(s, nullptr, PageEncoding::Rgba16Float, 0, 0);
    EXPECT_EQ(u16_at(half, 0), 0x3C00);
    EXPECT_EQ(u16_at(half, 2), 0x0000);
    EXPECT_EQ(u16_at(half, 4), f32_to_f16(1.5f));
    EXPECT_EQ(u16_at(half, 8 * 65535 + 6), 0x3800);
    const auto bytes8 = encode_page_pixels(s, nullptr, PageEncoding::Rgba8Convert, 0, 0);
    EXPECT_EQ(bytes8[0], 255);
    EXPECT_EQ(bytes8[2], 255);  // above 1 clamps
    EXPECT_EQ(bytes8[3], 128);  // 0.5 * 255 + 0.5 truncated
    const auto f32 = encode_page_pixels(s, nullptr, PageEncoding::Rgba32Float, 0, 0);
    EXPECT_EQ(f32_at(f32, 8), 1.5f);  // floats are not clamped

    const raster::Surface grey = raster::Surface::filled({ColorMode::Grayscale, SampleType::F32, false}, {0.25f});
    const auto r8 = encode_page_pixels(grey, nullptr, PageEncoding::R8Copy, 3, -2);
    EXPECT_EQ(r8.size(), 65536u);
    EXPECT_EQ(r8[100], 64);  // 0.25 * 255 + 0.5 = 64.25
    const auto r32 = encode_page_pixels(grey, nullptr, PageEncoding::R32Float, 0, 0);
    EXPECT_EQ(f32_at(r32, 4 * 777), 0.25f);
}

TEST(PageEncoding, StoredGreyMaskTileIsCopied) {
    raster::Surface mask(color::kGray8);
    auto bytes = mask.tile_mut(-1, 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    const raster::Tile* tile = mask.tiles.begin()->second.get();
    EXPECT_EQ(encode_page_pixels(mask, tile, PageEncoding::R8Copy, -1, 2), tile->bytes);
    const auto r32 = encode_page_pixels(mask, tile, PageEncoding::R32Float, -1, 2);
    EXPECT_EQ(f32_at(r32, 4 * 3), 3.0f / 255.0f);
}

TEST(PageEncoding, LabToFloatIsUnclamped) {
    const PixelFormat lab{ColorMode::Lab, SampleType::F32, false};
    const raster::Surface white = raster::Surface::filled(lab, {1.0f, 128.0f / 255.0f, 128.0f / 255.0f});
    const auto bytes = encode_page_pixels(white, nullptr, PageEncoding::Rgba32Float, 0, 0);
    const auto expected = color::lab_to_srgb(100.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f32_at(bytes, 4 * i), expected[i]);
    EXPECT_EQ(f32_at(bytes, 12), 1.0f);
    // A saturated green outside sRGB keeps its negative components.
    const raster::Surface green = raster::Surface::filled(lab, {0.5f, 0.0f, 1.0f});
    const auto g = encode_page_pixels(green, nullptr, PageEncoding::Rgba32Float, 0, 0);
    const auto expected_green = color::lab_to_srgb(50.0f, -128.0f, 127.0f);
    EXPECT_EQ(f32_at(g, 0), expected_green[0]);
    EXPECT_LT(expected_green[0], 0.0f);
}

}  // namespace
}  // namespace lf::gpu
