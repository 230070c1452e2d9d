#include <cmath>

#include <gtest/gtest.h>
#include <libraw/libraw.h>

#include "core/parallel.h"
#include "raw/decode_raw.h"
#include "raw/dng_fixture_for_tests.h"

namespace lf::raw {
namespace {

using testing::DngSpec;
using testing::Tag;
using testing::TiffWriter;
using TagFn = std::function<void(const TiffWriter&, std::vector<Tag>&)>;

RawResult<RawImage> decode(const DngSpec& s) { return decode_raw(testing::make_dng(s), codecs::DecodeLimits{}); }

DngSpec with_raw_tags(TagFn f) {
    DngSpec s;
    s.raw_tags = std::move(f);
    return s;
}

TEST(DngReader, SampleLayoutsRoundTrip) {
    struct Case {
        std::uint32_t bits, rows_per_strip, tile_w, tile_h;
        bool le;
    };
    for (const Case c : {Case{16, 0, 0, 0, true}, Case{16, 2, 0, 0, false}, Case{12, 0, 0, 0, true},
                         Case{10, 4, 0, 0, false}, Case{8, 1, 0, 0, true}, Case{14, 0, 0, 0, true},
                         Case{16, 0, 16, 16, true}, Case{9, 0, 16, 16, false}, Case{1, 0, 0, 0, true}}) {
        DngSpec s;
        s.width = 21;
        s.height = 19;
        s.bits = c.bits;
        s.rows_per_strip = c.rows_per_strip;
        s.tile_width = c.tile_w;
        s.tile_height = c.tile_h;
        s.little_endian = c.le;
        s.samples = testing::ramp_samples(s);
        auto img = decode(s);
        ASSERT_TRUE(img) << c.bits << " " << img.error().message();
        EXPECT_EQ(img->samples, s.samples) << c.bits;
        EXPECT_EQ(img->white_level[0], static_cast<float>((1u << c.bits) - 1));
        EXPECT_EQ((img->active_area), (Rect{0, 0, 21, 19}));
    }
}

TEST(DngReader, RefusalsAndErrors) {
    struct Case {
        TagFn tags;
        std::string message;
    };
    std::vector<Case> cases{
        {[](auto& w, auto& t) { t.push_back(w.shorts(277, {5})); }, "unsupported camera raw: 5 samples per pixel"},
        {[](auto& w, auto& t) { t.push_back(w.shorts(258, {32})); }, "unsupported camera raw: 32-bit raw samples"},
        {[](auto& w, auto& t) { t.push_back(w.shorts(259, {6})); }, "unsupported camera raw: raw compression scheme 6"},
        {[](auto& w, auto& t) { t.push_back(w.shorts(259, {34892})); }, "unsupported camera raw: lossy-compressed DNG"},
        {[](auto& w, auto& t) { t.push_back(w.shorts(339, {3})); }, "unsupported camera raw: floating-point raw data"},
        {[](auto& w, auto& t) { t.push_back(w.bytes(33422, {0, 1, 1})); }, "malformed camera raw: bad CFA pattern"},
        {[](auto& w, auto& t) { t.push_back(w.bytes(33422, {0, 1, 1, 3})); },
         "unsupported camera raw: CFA colours other than red, green and blue"},
        {[](auto& w, auto& t) { t.push_back(w.bytes(50710, {1, 0, 2})); },
         "unsupported camera raw: CFA plane colours [1, 0, 2] (only red, green, blue)"},
        {[](auto& w, auto& t) { t.push_back(w.shorts(50711, {2})); }, "unsupported camera raw: non-rectangular CFA layout"},
        {[](auto& w, auto& t) { t.push_back(w.bytes(33422, {0, 1, 1, 1})); },
         "unsupported camera raw: 2x2 non-Bayer CFA (e.g. X-Trans)"},
        {[](auto& w, auto& t) { t.push_back(w.shorts(322, {0})), t.push_back(w.shorts(323, {4})); },
         "malformed camera raw: bad tile size"},
        {[](auto& w, auto& t) { t.push_back(w.longs(273, {1u << 30})); }, "malformed camera raw: raw data lies outside the file"},
        {[](auto& w, auto& t) { t.push_back(w.longs(279, {10})); }, "malformed camera raw: uncompressed raw data is truncated"},
        {[](auto& w, auto& t) { t.push_back(w.srationals(50719, {-1, 0})), t.push_back(w.rationals(50720, {2, 2})); },
         "malformed camera raw: invalid DNG DefaultCropOrigin"},
        {[](auto& w, auto& t) { t.push_back(w.shorts(262, {6})); }, "malformed camera raw: DNG has no raw image"},
    };
    for (const auto& c : cases) {
        auto img = decode(with_raw_tags(c.tags));
        ASSERT_FALSE(img) << c.message;
        EXPECT_EQ(img.error().message(), c.message);
    }
    DngSpec linear1;
    linear1.raw_tags = [](auto& w, auto& t) { t.push_back(w.shorts(262, {34892})); };
    EXPECT_EQ(decode(linear1).error().message(), "unsupported camera raw: LinearRaw data with 1 samples per pixel");
    codecs::DecodeLimits small;
    small.max_pixels = 10;
    EXPECT_EQ(decode_raw(testing::make_dng({}), small).error().kind, RawError::Kind::LimitExceeded);
}

TEST(DngReader, AreasCropAndNotes) {
    // ActiveArea top 1, left 2: the CFA starts there and the crop is relative to it.
    auto img = decode(with_raw_tags([](auto& w, auto& t) {
        t.push_back(w.longs(50829, {1, 2, 6, 8}));
        t.push_back(w.rationals(50719, {1, 1}));
        t.push_back(w.rationals(50720, {2.5, 2.49}));
        t.push_back(w.rationals(50718, {1, 1.5}));
    }));
    ASSERT_TRUE(img) << img.error().message();
    EXPECT_EQ(img->active_area, (Rect{2, 1, 6, 5}));
    EXPECT_EQ(img->crop, (Rect{3, 2, 3, 2}));
    EXPECT_EQ(img->cfa->color_at(2, 1), 0);
    EXPECT_EQ(img->cfa->color_at(2, 0), 1);  // row above the area: the pattern's second row
    EXPECT_EQ(img->notes, (std::vector<std::string>{"non-square pixels (DefaultScale) are not resampled",
                                                   "the DNG has no colour matrix; colours are approximate"}));

    auto outside = decode(with_raw_tags([](auto& w, auto& t) {
        t.push_back(w.rationals(50719, {0, 0}));
        t.push_back(w.rationals(50720, {9, 6}));
    }));
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->crop, (Rect{0, 0, 8, 6}));
    EXPECT_EQ(outside->notes.front(), "out-of-range or empty DNG default crop; active area used");

    auto incomplete = decode(with_raw_tags([](auto& w, auto& t) { t.push_back(w.rationals(50720, {4, 4})); }));
    ASSERT_TRUE(incomplete);
    EXPECT_EQ(incomplete->notes.front(), "incomplete DNG default crop; active area used");

    auto ignored = decode(with_raw_tags([](auto& w, auto& t) { t.push_back(w.longs(50829, {0, 0, 0, 10})); }));
    ASSERT_TRUE(ignored);
    EXPECT_EQ(ignored->active_area, (Rect{0, 0, 8, 6}));
}

TEST(DngReader, LevelsCalibrationsAndCameraTags) {
    DngSpec s;
    s.bits = 12;
    s.raw_tags = [](auto& w, auto& t) {
        t.push_back(w.shorts(50713, {2, 2}));
        t.push_back(w.shorts(50714, {10, 20, 30, 40}));
        t.push_back(w.longs(50717, {4000}));
        t.push_back(w.shorts(50712, {0, 100, 200, 3000}));
        t.push_back(w.srationals(51109, {0.25}));
    };
    s.ifd0_tags = [](auto& w, auto& t) {
        t.push_back(w.srationals(50721, {1, 0, 0, 0, 1, 0, 0, 0, 1}));  // D65 below
        t.push_back(w.shorts(50778, {21}));
        t.push_back(w.srationals(50722, {2, 0, 0, 0, 2, 0, 0, 0, 2}));  // A
        t.push_back(w.shorts(50779, {17}));
        t.push_back(w.srationals(50964, {1, 0, 0, 0, 1, 0, 0, 0, 1}));  // only one forward matrix
        t.push_back(w.rationals(50728, {0.5, 1, 0.8}));
        t.push_back(w.srationals(50730, {-0.5}));
        t.push_back(w.ascii(271, "Maker"));
        t.push_back(w.ascii(272, "Model X"));
        t.push_back(w.shorts(274, {6}));
    };
    auto img = decode(s);
    ASSERT_TRUE(img) << img.error().message();
    EXPECT_EQ(img->black.values, (std::vector<float>{10, 20, 30, 40}));
    EXPECT_EQ(img->white_level, (std::array<float, 3>{4000, 4000, 4000}));
    EXPECT_EQ(img->linearization, (std::vector<std::uint16_t>{0, 100, 200, 3000}));
    ASSERT_EQ(img->calibrations.size(), 2u);
    EXPECT_EQ(img->calibrations[0].temperature, 2856.0);
    EXPECT_EQ(img->calibrations[0].color_matrix[0], 2.0);
    EXPECT_FALSE(img->calibrations[0].has_forward_matrix);
    EXPECT_FALSE(img->calibrations[1].has_forward_matrix);
    EXPECT_DOUBLE_EQ(img->baseline_exposure, -0.25);
    EXPECT_EQ(img->make, "Maker");
    EXPECT_EQ(img->model, "Model X");
    EXPECT_EQ(img->orientation, 6);
    EXPECT_TRUE(img->notes.empty());
    EXPECT_FALSE(img->as_shot_multipliers);

    // Without WhiteLevel the largest table entry is the white; three black values fall back to one.
    DngSpec t;
    t.raw_tags = [](auto& w, auto& v) {
        v.push_back(w.shorts(50714, {7, 8, 9}));
        v.push_back(w.shorts(50712, {0, 5000, 9}));
    };
    auto img2 = decode(t);
    ASSERT_TRUE(img2);
    EXPECT_EQ(img2->white_level[2], 5000.0f);
    EXPECT_EQ(img2->black.values, (std::vector<float>{7}));
}

// libraw's unpacked sensor samples equal ours sample for sample.
TEST(DngReader, SamplesMatchLibraw) {
    for (std::uint32_t bits : {16u, 12u, 8u, 14u}) {
        DngSpec s;
        s.width = 64;
        s.height = 48;
        s.bits = bits;
        s.rows_per_strip = 16;
        if (bits == 14) {  // lossless-JPEG tiles
            s.tile_width = s.tile_height = 32;
            s.lossless_jpeg = true;
        }
        s.ifd0_tags = [](auto& w, auto& t) {
            t.push_back(w.ascii(271, "Test"));
            t.push_back(w.ascii(272, "Camera"));
            t.push_back(w.srationals(50721, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
        };
        s.samples = testing::ramp_samples(s);
        const auto file = testing::make_dng(s);
        auto ours = decode_raw(file, codecs::DecodeLimits{});
        ASSERT_TRUE(ours);
        LibRaw lr;
        ASSERT_EQ(lr.open_buffer(const_cast<std::byte*>(file.data()), file.size()), LIBRAW_SUCCESS);
        ASSERT_EQ(lr.unpack(), LIBRAW_SUCCESS);
        ASSERT_NE(lr.imgdata.rawdata.raw_image, nullptr);
        const auto& sz = lr.imgdata.sizes;
        ASSERT_EQ(sz.raw_width, s.width);
        ASSERT_EQ(sz.raw_height, s.height);
        const std::size_t pitch = sz.raw_pitch / 2;
        std::size_t mismatches = 0;
        for (std::size_t y = 0; y < s.height; ++y)
            for (std::size_t x = 0; x < s.width; ++x)
                mismatches += lr.imgdata.rawdata.raw_image[y * pitch + x] != ours->samples[y * s.width + x];
        EXPECT_EQ(mismatches, 0u) << bits;
    }
}

// A lossless-JPEG tile claiming a frame far larger than the caller's limits is
// refused before its frame is allocated.
TEST(DngReader, OversizedLosslessJpegFrameHitsTheLimits) {
    DngSpec s;
    s.width = 16;
    s.height = 16;
    s.tile_width = s.tile_height = 16;
    s.lossless_jpeg = true;
    auto file = testing::make_dng(s);
    // Patch the SOF3 frame size to 32x32 (within 4x the tile) and limit allocation.
    for (std::size_t i = 0; i + 8 < file.size(); ++i)
        if (file[i] == std::byte{0xFF} && file[i + 1] == std::byte{0xC3}) {
            file[i + 5] = std::byte{0};
            file[i + 6] = std::byte{32};
            file[i + 7] = std::byte{0};
            file[i + 8] = std::byte{32};
            break;
        }
    codecs::DecodeLimits limits;
    limits.max_alloc = 1024;  // the image (512 bytes) fits, the 2048-byte frame does not
    auto img = decode_raw(file, limits);
    ASSERT_FALSE(img);
    EXPECT_EQ(img.error().message(), "camera raw exceeds limits: 2048 bytes exceed 1024");
    auto round = decode_raw(testing::make_dng(s), codecs::DecodeLimits{});
    ASSERT_TRUE(round) << round.error().message();
    s.samples = testing::ramp_samples(s);
    EXPECT_EQ(round->samples, s.samples);
}

TEST(DngReader, EveryTruncationFailsCleanly) {
    DngSpec s;
    s.bits = 12;
    s.tile_width = 16;
    s.tile_height = 16;
    s.width = 20;
    s.height = 18;
    for (bool ljpeg : {false, true}) {
    s.lossless_jpeg = ljpeg;
    const auto file = testing::make_dng(s);
    for (std::size_t n = 0; n < file.size(); ++n) {
        std::vector<std::byte> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        auto img = decode_raw(cut, codecs::DecodeLimits{});
        if (img) {
            EXPECT_EQ(img->samples.size(), img->width * img->height * img->samples_per_pixel);
            EXPECT_LE(img->crop.x + img->crop.w, img->width);
        }
    }
    // Flipped bytes anywhere never crash either.
    std::uint32_t seed = 1;
    for (int round = 0; round < 2000; ++round) {
        auto bad = file;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1664525u + 1013904223u;
            bad[(seed >> 8) % bad.size()] = static_cast<std::byte>(seed >> 24);
        }
        auto img = decode_raw(bad, codecs::DecodeLimits{});
        if (img) {
            EXPECT_EQ(img->samples.size(), img->width * img->height * img->samples_per_pixel);
        }
    }
    }
}

}  // namespace
}  // namespace lf::raw
