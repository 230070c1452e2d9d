// An Adobe YCCK JPEG (written here through libjpeg) decodes to the ink that
// ImageMagick reads from it.

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include "codecs/decode.h"
#include "codecs/peer_tools_for_tests.h"

namespace lf::codecs {
namespace {

using namespace testing;

Bytes write_ycck(std::uint32_t w, std::uint32_t h, const Bytes& stored_cmyk) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, JCS_YCCK);
    jpeg_set_quality(&c, 98, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < h) {
        JSAMPROW row = const_cast<JSAMPROW>(stored_cmyk.data() + std::size_t{c.next_scanline} * w * 4);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes b(out, out + size);
    std::free(out);
    return b;
}

TEST(JpegYcck, InkMatchesImageMagick) {
    if (!have_tool("/usr/bin/convert")) GTEST_SKIP();
    const std::uint32_t w = 32, h = 16;
    Bytes stored(w * h * 4);
    for (std::uint32_t i = 0; i < w * h; ++i) {
        stored[4 * i] = static_cast<std::uint8_t>(i * 5);
        stored[4 * i + 1] = static_cast<std::uint8_t>(255 - i * 3);
        stored[4 * i + 2] = static_cast<std::uint8_t>(128 + (i % 64));
        stored[4 * i + 3] = static_cast<std::uint8_t>(200 - i % 100);
    }
    const Bytes jpg = write_ycck(w, h, stored);
    auto ours = decode_image(ImageFormat::Jpeg, jpg);
    ASSERT_TRUE(ours) << ours.error().message();
    EXPECT_EQ(ours->model, ColorModel::Cmyk);
    const auto file = temp_dir() / "ycck.jpg";
    write_file(file, jpg);
    const auto peer = run_peer("/usr/bin/convert '" + file.string() + "' -depth 8 cmyk:-").out;
    ASSERT_EQ(peer.size(), ours->pixels.size());
    int worst = 0;
    for (std::size_t i = 0; i < peer.size(); ++i) worst = std::max(worst, std::abs(peer[i] - ours->pixels[i]));
    EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace lf::codecs
