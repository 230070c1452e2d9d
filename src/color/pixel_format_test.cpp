#include "color/pixel_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace lf::color {
namespace {

TEST(PixelFormat, ChannelsAndBytesPerPixel) {
    struct Case {
        PixelFormat f;
        std::size_t channels, bytes;
    } cases[] = {
        {{ColorMode::Grayscale, SampleType::U8, false}, 1, 1},
        {{ColorMode::Rgb, SampleType::F32, true}, 4, 16},
        {{ColorMode::Cmyk, SampleType::U16, true}, 5, 10},
        {{ColorMode::Indexed, SampleType::U8, false}, 3, 3},
        {{ColorMode::Multichannel, SampleType::U8, false}, 3, 3},
        {{ColorMode::Duotone, SampleType::U8, true}, 2, 2},
        {{ColorMode::Bitmap, SampleType::U8, false}, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.f.channel_count(), c.channels) << debug_string(c.f);
        EXPECT_EQ(c.f.bytes_per_pixel(), c.bytes) << debug_string(c.f);
    }
}

TEST(PixelFormat, IntegerSamplesRoundHalfUpClampAndMapNanToZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float v;
        std::uint8_t u8;
        std::uint16_t u16;
    } cases[] = {{0.5f, 128, 32768}, {0.2f, 51, 13107}, {0.998f, 254, 65404}, {-0.1f, 0, 0},
                 {1.5f, 255, 65535}, {nan, 0, 0},      {1.0f, 255, 65535}};
    for (const auto& c : cases) {
        std::uint8_t b8[1] = {7};
        const float v[1] = {c.v};
        write_samples_f32({ColorMode::Grayscale, SampleType::U8, false}, v, b8);
        EXPECT_EQ(b8[0], c.u8) << c.v;
        std::uint8_t b16[2] = {};
        write_samples_f32({ColorMode::Grayscale, SampleType::U16, false}, v, b16);
        EXPECT_EQ(b16[0] | (b16[1] << 8), c.u16) << c.v;
    }
}

TEST(PixelFormat, IntegerSamplesSurviveReadThenWrite) {
    const PixelFormat f8{ColorMode::Grayscale, SampleType::U8, false};
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t in[1] = {static_cast<std::uint8_t>(i)};
        const float v[1] = {read_sample_f32(in, SampleType::U8, 0)};
        std::uint8_t out[1];
        write_samples_f32(f8, v, out);
        ASSERT_EQ(out[0], i);
    }
    const PixelFormat f16{ColorMode::Grayscale, SampleType::U16, false};
    for (int i = 0; i < 65536; ++i) {
        const std::uint8_t in[2] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)};
        const float v[1] = {read_sample_f32(in, SampleType::U16, 0)};
        std::uint8_t out[2];
        write_samples_f32(f16, v, out);
        ASSERT_EQ(out[0] | (out[1] << 8), i);
    }
    const std::uint8_t le[4] = {0, 0, 0x02, 0x01};
    EXPECT_EQ(read_sample_f32(le, SampleType::U16, 1), 258.0f / 65535.0f);
}

TEST(PixelFormat, F32SamplesAreStoredBitExact) {
    const PixelFormat f{ColorMode::Rgb, SampleType::F32, false};
    const float v[3] = {-0.25f, 1.75f, std::bit_cast<float>(0x7fc00123u)};
    std::uint8_t b[12];
    write_samples_f32(f, v, b);
    EXPECT_EQ(read_sample_f32(b, SampleType::F32, 0), -0.25f);
    EXPECT_EQ(read_sample_f32(b, SampleType::F32, 1), 1.75f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read_sample_f32(b, SampleType::F32, 2)), 0x7fc00123u);
}

TEST(PixelFormat, WritesOnlyTheSmallerOfValuesAndChannels) {
    std::uint8_t b[4] = {9, 9, 9, 9};
    const float five[5] = {1, 1, 1, 1, 1};
    write_samples_f32({ColorMode::Rgb, SampleType::U8, false}, five, b);
    EXPECT_EQ(b[3], 9);
    std::uint8_t c[4] = {9, 9, 9, 9};
    const float two[2] = {0, 0};
    write_samples_f32({ColorMode::Rgb, SampleType::U8, true}, two, c);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[2], 9);
    EXPECT_EQ(c[3], 9);
}

TEST(PixelFormat, ShortBuffersAreInvariantFailures) {
    std::uint8_t b[2] = {};
    EXPECT_THROW(read_sample_f32(b, SampleType::F32, 0), Panic);
    const float v[3] = {0, 0, 0};
    EXPECT_THROW(write_samples_f32({ColorMode::Rgb, SampleType::U8, false}, v, b), Panic);
}

TEST(PixelFormat, NamesRoundTrip) {
    for (int m = 0; m < 8; ++m) EXPECT_EQ(parse_color_mode(name(static_cast<ColorMode>(m))), static_cast<ColorMode>(m));
    EXPECT_EQ(parse_sample_type("U16"), SampleType::U16);
    EXPECT_FALSE(parse_color_mode("RGB"));
}

}  // namespace
}  // namespace lf::color
