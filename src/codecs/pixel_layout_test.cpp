#include "codecs/pixel_layout.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace lf::codecs {
namespace {

using M = ColorModel;
using S = SampleFormat;

ImageBuf u8(M m, Bytes px) {
    const auto w = static_cast<std::uint32_t>(px.size() / channels(m));
    return *ImageBuf::from_pixels(w, 1, m, S::U8, std::move(px));
}

TEST(PixelLayout, ColourCases) {
    struct Case { M from; Bytes in; M to; Bytes want; };
    const std::vector<Case> cases{
        {M::Gray, {7, 200}, M::GrayA, {7, 255, 200, 255}},
        {M::Rgba, {255, 0, 0, 0}, M::Rgb, {255, 0, 0}},
        {M::Rgb, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}, M::Gray, {54, 182, 18, 255}},
        {M::Rgb, {0, 0, 0, 255, 0, 0, 255, 255, 255}, M::Cmyk, {0, 0, 0, 255, 0, 255, 255, 0, 0, 0, 0, 0}},
        {M::Cmyk, {0, 255, 255, 0}, M::Rgb, {255, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(convert_pixel_layout(u8(c.from, c.in), c.to, S::U8).pixels, c.want);
}

TEST(PixelLayout, SampleCases) {
    auto img = u8(M::Gray, {0, 1, 128, 255});
    auto wide = convert_pixel_layout(img, M::Gray, S::U16);
    const std::uint16_t* w = reinterpret_cast<const std::uint16_t*>(wide.pixels.data());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w[i], 257 * img.pixels[i]);
    EXPECT_EQ(convert_pixel_layout(wide, M::Gray, S::U8).pixels, img.pixels);
    const std::uint16_t narrow[4] = {128, 129, 32767, 32768};
    Bytes nb(8);
    std::memcpy(nb.data(), narrow, 8);
    EXPECT_EQ(convert_pixel_layout(*ImageBuf::from_pixels(4, 1, M::Gray, S::U16, nb), M::Gray, S::U8).pixels,
              (Bytes{0, 1, 127, 128}));
    const float f[4] = {2.5f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 70000.0f};
    auto fl = *ImageBuf::from_f32_samples(4, 1, M::Gray, f);
    EXPECT_EQ(convert_pixel_layout(fl, M::Gray, S::U8).pixels, (Bytes{255, 0, 0, 255}));
    auto half = convert_pixel_layout(fl, M::Gray, S::F16);
    EXPECT_EQ(half.pixels[6], 0x00);
    EXPECT_EQ(half.pixels[7], 0x7C);
    auto rgbh = convert_pixel_layout(convert_pixel_layout(u8(M::Rgb, {1, 2, 3}), M::Rgb, S::F16), M::Rgba, S::F16);
    EXPECT_EQ(rgbh.pixels[6], 0x00);
    EXPECT_EQ(rgbh.pixels[7], 0x3C);
}

TEST(PixelLayout, GreyRoundTripsAndProfileRule) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    auto grey = u8(M::Gray, all);
    EXPECT_EQ(convert_pixel_layout(convert_pixel_layout(grey, M::Rgba, S::U8), M::Gray, S::U8).pixels, all);
    grey.icc_profile = Bytes{9};
    EXPECT_TRUE(convert_pixel_layout(grey, M::GrayA, S::U16).icc_profile);
    EXPECT_FALSE(convert_pixel_layout(grey, M::Rgb, S::U8).icc_profile);
    auto empty = *ImageBuf::from_pixels(0, 0, M::Rgb, S::U8, {});
    EXPECT_TRUE(convert_pixel_layout(empty, M::Cmyk, S::F32).pixels.empty());
}

}  // namespace
}  // namespace lf::codecs
