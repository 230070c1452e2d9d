#include "codecs/codec_error.h"

#include <gtest/gtest.h>

#include "codecs/decode_limits.h"

namespace lf::codecs {
namespace {

TEST(CodecError, DisplayTexts) {
    EXPECT_EQ(CodecError::malformed(ImageFormat::OpenExr, "truncated file while reading a u64").message(),
              "OpenExr: malformed data: truncated file while reading a u64");
    EXPECT_EQ(CodecError::unsupported(ImageFormat::Gif, "not handled by image backend").message(),
              "Gif: not handled by image backend");
    EXPECT_EQ(CodecError::unrecognized().message(), "unrecognized image format");
    EXPECT_EQ(CodecError::encode_failed(ImageFormat::Jpeg, "x").message(), "Jpeg: encode failed: x");
    DecodeLimits limits;
    auto r = check_decode_limits(limits, 300000, 10, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "limit exceeded: dimensions 300000x10 exceed max 262144x262144");
}

TEST(DecodeNote, DisplayTexts) {
    EXPECT_EQ(DecodeNote::first_frame_only(5).message(), "only the first of 5 frames was imported");
    EXPECT_EQ(DecodeNote::first_frame_only(std::nullopt).message(), "only the first frame of the animation was imported");
    EXPECT_EQ(DecodeNote::first_page_only(3).message(), "only the first of 3 pages was imported");
    EXPECT_EQ(DecodeNote::first_page_only(std::nullopt).message(), "only the first page of the file was imported");
    EXPECT_EQ(DecodeNote::truncated(ImageFormat::Hdr).message(),
              "Radiance HDR data ends early (the file is truncated or damaged); part of the image is missing");
    EXPECT_EQ(DecodeNote::deep_flattened(ImageFormat::OpenExr, 12).message(),
              "OpenEXR deep data was composited into a flat image (up to 12 samples per pixel); per-pixel depth is not kept");
}

TEST(DecodeLimits, OrderAndBoundaries) {
    const DecodeLimits d;
    EXPECT_TRUE(check_decode_limits(d, 262144, 4096, 1));
    auto more = check_decode_limits(d, 262144, 4097, 1);
    ASSERT_FALSE(more);
    EXPECT_EQ(more.error().text, "1074003968 pixels exceed max 1073741824");
    EXPECT_EQ(check_decode_limits(d, 0, 10, 1).error().message(), "invalid image: zero-sized image 0x10");
    EXPECT_EQ(check_decode_limits(d, 262145, 1, 1).error().text, "dimensions 262145x1 exceed max 262144x262144");
    auto bytes = check_decode_limits_for_layout(d, 65536, 16384, ColorModel::Rgba, SampleFormat::F32);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().text, "17179869184 bytes exceed max_alloc 8589934592");
    DecodeLimits tiny{.max_pixels = 100, .max_alloc = ~0ull, .max_width = 10, .max_height = 10};
    EXPECT_TRUE(check_decode_limits(tiny, 10, 10, ~0ull >> 8));
}

}  // namespace
}  // namespace lf::codecs
