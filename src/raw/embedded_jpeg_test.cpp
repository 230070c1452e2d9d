#include "raw/embedded_jpeg.h"

#include <cstring>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include "raw/tiff_writer_for_tests.h"

namespace lf::raw {
namespace {

using testing::TiffWriter;

// A real JPEG from libjpeg-turbo.
std::vector<std::uint8_t> make_jpeg(int w, int h) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3, 128);
    tjhandle t = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(t, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 80, 0);
    std::vector<std::uint8_t> v(out, out + size);
    tjFree(out);
    tjDestroy(t);
    return v;
}

TEST(EmbeddedJpeg, HeaderReading) {
    auto j = make_jpeg(1620, 1080);
    std::vector<std::byte> b(j.size());
    std::memcpy(b.data(), j.data(), j.size());
    EXPECT_EQ(jpeg_sof_dimensions(b), (std::pair<std::uint32_t, std::uint32_t>{1620, 1080}));
    const std::uint8_t lossless[] = {0xFF, 0xD8, 0xFF, 0xC3, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0};
    EXPECT_FALSE(jpeg_sof_dimensions(std::as_bytes(std::span(lossless))));
    const std::uint8_t scan_first[] = {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0, 0, 0, 0};
    EXPECT_FALSE(jpeg_sof_dimensions(std::as_bytes(std::span(scan_first))));
    std::vector<std::uint8_t> fills{0xFF, 0xD8};
    fills.insert(fills.end(), 300, 0xFF);
    fills.insert(fills.end(), j.begin() + 2, j.end());
    EXPECT_FALSE(jpeg_sof_dimensions(std::as_bytes(std::span(fills))));
}

TEST(EmbeddedJpeg, LargestPreviewAcrossIfds) {
    TiffWriter w;
    const auto small = make_jpeg(160, 120), large = make_jpeg(320, 240), same = make_jpeg(320, 240);
    const auto so = w.add_data(small), lo = w.add_data(large);
    const auto sub = w.add_ifd({w.shorts(259, {7}), w.longs(273, {lo}), w.longs(279, {static_cast<std::uint32_t>(large.size())})});
    testing::Tag t46{46, 7, static_cast<std::uint32_t>(same.size()), same};
    const auto ifd1 = w.add_ifd({t46});
    const auto ifd0 = w.add_ifd({w.longs(513, {so}), w.longs(514, {static_cast<std::uint32_t>(small.size())}),
                                 w.longs(330, {sub})},
                                ifd1);
    const auto file = w.finish(ifd0);
    auto found = find_embedded_jpeg(file);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->width, 320u);
    // Equal areas: the later one (tag 46 in IFD1) wins.
    EXPECT_EQ(found->data.data(), file.data() + ifd1 + 18);  // the value follows the one-entry IFD
}

TEST(EmbeddedJpeg, RafAndRejections) {
    const auto j = make_jpeg(64, 48);
    std::vector<std::uint8_t> raf(92, 0);
    std::memcpy(raf.data(), "FUJIFILMCCD-RAW", 15);
    auto put32 = [&](std::size_t p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) raf[p + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put32(84, 92);
    put32(88, static_cast<std::uint32_t>(j.size()));
    raf.insert(raf.end(), j.begin(), j.end());
    auto found = find_embedded_jpeg(std::as_bytes(std::span(raf)));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->height, 48u);
    put32(88, static_cast<std::uint32_t>(j.size() + 1));
    EXPECT_FALSE(find_embedded_jpeg(std::as_bytes(std::span(raf))));
    raf.resize(91);
    EXPECT_FALSE(find_embedded_jpeg(std::as_bytes(std::span(raf))));

    // Two strips with Compression 7 give no candidate; 513 without 514 neither.
    TiffWriter w;
    const auto o = w.add_data(j);
    const auto n = static_cast<std::uint32_t>(j.size());
    const auto ifd = w.add_ifd({w.shorts(259, {7}), w.longs(273, {o, o}), w.longs(279, {n, n}), w.longs(513, {o})});
    EXPECT_FALSE(find_embedded_jpeg(w.finish(ifd)));
}

}  // namespace
}  // namespace lf::raw
