#include <gtest/gtest.h>

#include "raw/decode_raw.h"
#include "raw/develop.h"
#include "raw/lossless_jpeg_writer_for_tests.h"
#include "raw/tiff_writer_for_tests.h"

namespace lf::raw {
namespace {

using testing::Tag;
using testing::TiffWriter;

struct Cr2Spec {
    std::uint32_t width = 64, height = 40, slice = 32;
    std::uint32_t left = 20, top = 2;
    std::uint32_t model_id = 0x80000001;
    bool maker_note = true;
    std::uint32_t precision = 14;
};

// Sensor: masked border with a 2x2 black pattern, an RGGB scene inside.
std::vector<std::uint16_t> cr2_sensor(const Cr2Spec& s) {
    std::vector<std::uint16_t> v(std::size_t{s.width} * s.height);
    for (std::uint32_t y = 0; y < s.height; ++y)
        for (std::uint32_t x = 0; x < s.width; ++x) {
            const std::uint16_t black = static_cast<std::uint16_t>(510 + 2 * ((y % 2) * 2 + (x % 2)));
            v[y * s.width + x] = x < s.left || y < s.top ? black : static_cast<std::uint16_t>(black + 1000 + (x * 31 + y * 17) % 3000);
        }
    return v;
}

std::vector<std::byte> make_cr2(const Cr2Spec& s, const std::vector<std::uint16_t>& sensor) {
    // Stream order: slice by slice, each slice row by row.
    std::vector<std::uint16_t> stream;
    for (std::uint32_t x0 = 0; x0 < s.width; x0 += s.slice)
        for (std::uint32_t y = 0; y < s.height; ++y)
            for (std::uint32_t x = x0; x < x0 + s.slice; ++x) stream.push_back(sensor[y * s.width + x]);
    const auto jpeg = testing::encode_lossless_jpeg({s.width / 2, s.height, 2, s.precision, 1, 0, 0}, stream);
    TiffWriter w;
    const std::uint8_t cr[8] = {'C', 'R', 2, 0, 0, 0, 0, 0};
    w.add_data(cr);
    const auto data = w.add_data(jpeg);
    const auto raw_ifd = w.add_ifd({w.longs(273, {data}), w.longs(279, {static_cast<std::uint32_t>(jpeg.size())}),
                                    w.shorts(259, {6}), w.longs(0xC640, {s.width / s.slice - 1, s.slice, s.slice})});
    std::vector<Tag> ifd0{w.ascii(271, "Canon"), w.ascii(272, "Canon EOS Test"), w.shorts(274, {3})};
    if (s.maker_note) {
        std::vector<std::uint32_t> color(67, 0);
        color[63] = 2000, color[64] = 1000, color[65] = 1000, color[66] = 1500;
        const auto maker = w.add_ifd({w.shorts(0x00E0, {s.width, s.height, 0, 0, 0, s.left, s.top, s.width - 1, s.height - 1}),
                                      w.longs(0x0010, {s.model_id}), w.shorts(0x4001, color)});
        Tag mn{37500, 7, 64, {}};
        mn.at = maker;
        ifd0.push_back(mn);
    }
    const auto first = w.add_ifd(ifd0);
    w.patch32(12, raw_ifd);
    return w.finish(first);
}

TEST(Cr2, SlicesBorderBlackAndMakerData) {
    Cr2Spec s;
    const auto sensor = cr2_sensor(s);
    const auto file = make_cr2(s, sensor);
    EXPECT_EQ(detect_raw_format(file), static_cast<std::uint8_t>(RawFormat::Cr2));
    auto img = decode_raw(file, codecs::DecodeLimits{});
    ASSERT_TRUE(img) << img.error().message();
    EXPECT_EQ(img->samples, sensor);
    EXPECT_EQ(img->active_area, (Rect{20, 2, 44, 38}));
    EXPECT_EQ(img->crop, img->active_area);
    // Pattern re-phased to start at the active area's corner (20, 2): even/even.
    EXPECT_EQ(img->black.values, (std::vector<float>{510, 512, 514, 516}));
    EXPECT_EQ(img->as_shot_multipliers, (std::array<double, 3>{2.0, 1.0, 1.5}));
    EXPECT_EQ(img->orientation, 3);
    EXPECT_EQ(img->make, "Canon");
    EXPECT_EQ(img->notes,
              std::vector<std::string>{"CR2 colour filter phase could not be measured; assumed red/green in the first row"});
    auto dev = develop_raw_color(*img, DevelopOptions{});
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->width, 44u);
    EXPECT_EQ(dev->notes.back(), "no colour calibration for this camera; camera colours are treated as sRGB primaries");
}

TEST(Cr2, DefaultsAndRefusals) {
    Cr2Spec s;
    s.model_id = 0x80000250;  // GBRG when the phase cannot be measured
    auto img = decode_raw(make_cr2(s, cr2_sensor(s)), codecs::DecodeLimits{});
    ASSERT_TRUE(img);
    EXPECT_EQ(img->cfa->colors, (std::vector<std::uint8_t>{1, 2, 0, 1}));
    EXPECT_TRUE(img->notes.empty());

    s.maker_note = false;
    img = decode_raw(make_cr2(s, cr2_sensor(s)), codecs::DecodeLimits{});
    ASSERT_TRUE(img);
    EXPECT_EQ(img->active_area, (Rect{0, 0, 64, 40}));
    EXPECT_EQ(img->notes.front(), "no masked sensor area; black level assumed to be 0");
    EXPECT_FALSE(img->as_shot_multipliers);

    codecs::DecodeLimits small;
    small.max_pixels = 100;
    EXPECT_EQ(decode_raw(make_cr2(s, cr2_sensor(s)), small).error().message(),
              "camera raw exceeds limits: 2560 pixels exceed 100");
}

TEST(Cr2, EveryTruncationFailsCleanly) {
    Cr2Spec s;
    const auto file = make_cr2(s, cr2_sensor(s));
    for (std::size_t n = 0; n < file.size(); n += 3) {
        auto img = decode_raw(std::span(file).first(n), codecs::DecodeLimits{});
        if (img) {
            EXPECT_EQ(img->samples.size(), img->width * img->height);
            EXPECT_LE(img->crop.x + img->crop.w, img->width);
        }
    }
}

}  // namespace
}  // namespace lf::raw
