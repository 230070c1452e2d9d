#include "codecs/image_buf.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>

#include "codecs/half.h"

namespace lf::codecs {
namespace {

TEST(ImageBuf, FromPixelsChecksLength) {
    auto bad = ImageBuf::from_pixels(2, 2, ColorModel::Rgb, SampleFormat::U8, Bytes(10));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "invalid image: buffer has 10 bytes, expected 12 for 2x2 Rgb U8");
    auto big = ImageBuf::from_pixels(65536, 65536, ColorModel::CmykA, SampleFormat::F32, Bytes(1));
    EXPECT_EQ(big.error().text, "buffer has 1 bytes, expected 85899345920 for 65536x65536 CmykA F32");
    auto over = ImageBuf::from_pixels(4294967295u, 4294967295u, ColorModel::CmykA, SampleFormat::F32, Bytes{});
    EXPECT_EQ(over.error().text, "image size overflows usize");
    EXPECT_TRUE(ImageBuf::from_pixels(0, 5, ColorModel::Gray, SampleFormat::U8, Bytes{}));
}

TEST(ImageBuf, SamplesAsFloat) {
    auto u16 = ImageBuf::from_pixels(1, 1, ColorModel::Gray, SampleFormat::U16, Bytes{0xFF, 0xFF});
    EXPECT_EQ(u16->sample_f32(0), 1.0f);
    auto u8 = ImageBuf::from_pixels(1, 1, ColorModel::Gray, SampleFormat::U8, Bytes{128});
    EXPECT_EQ(u8->samples_f32()[0], 128.0f / 255.0f);
    const std::uint16_t halves[3] = {0x3C00, 0x7C00, 0x0001};
    auto f16 = ImageBuf::from_f16_samples(3, 1, ColorModel::Gray, halves);
    const auto v = f16->samples_f32();
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_TRUE(std::isinf(v[1]) && v[1] > 0);
    EXPECT_EQ(v[2], std::ldexp(1.0f, -24));
    auto with = std::move(*u8).with_icc_profile(Bytes{1, 2});
    with = std::move(with).with_icc_profile(Bytes{3});
    EXPECT_EQ(with.icc_profile, Bytes{3});
    EXPECT_EQ(with.pixels, Bytes{128});
}

// The hardware and the bit-level conversions must agree on every value.
TEST(Half, ScalarMatchesHardwareOnEveryHalfAndManyFloats) {
    if (!cpu_has_f16c()) GTEST_SKIP() << "no F16C on this processor";
    std::vector<std::uint16_t> all(65536);
    for (int i = 0; i < 65536; ++i) all[i] = static_cast<std::uint16_t>(i);
    std::vector<float> hw(65536);
    halves_to_floats(all.data(), hw.data(), all.size());
    for (int i = 0; i < 65536; ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(hw[i]), std::bit_cast<std::uint32_t>(half_to_float_scalar(all[i]))) << i;
    std::vector<float> fs;
    for (std::uint64_t b = 0; b < (1ull << 32); b += 4093) fs.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(b)));
    for (float f : {70000.0f, 65519.0f, 65520.0f, 5.9604645e-8f, 2.9802322e-8f, 2.9802326e-8f, -0.0f})
        fs.push_back(f);
    std::vector<std::uint16_t> out(fs.size());
    floats_to_halves(fs.data(), out.data(), fs.size());
    for (std::size_t i = 0; i < fs.size(); ++i)
        ASSERT_EQ(out[i], float_to_half_scalar(fs[i])) << std::bit_cast<std::uint32_t>(fs[i]);
}

}  // namespace
}  // namespace lf::codecs
