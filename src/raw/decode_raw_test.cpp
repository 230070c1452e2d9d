#include "raw/decode_raw.h"

#include <cstring>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "raw/dng_fixture_for_tests.h"

namespace lf::raw {
namespace {

using testing::TiffWriter;

std::vector<std::byte> bytes_of(std::string_view s) {
    std::vector<std::byte> b(s.size());
    std::memcpy(b.data(), s.data(), s.size());
    return b;
}

// A TIFF whose IFD0 is a CFA image made by `make` (empty: no Make tag).
std::vector<std::byte> cfa_tiff(const std::string& make, std::uint32_t photometric = 32803, bool tag7000 = false) {
    TiffWriter w;
    std::vector<testing::Tag> tags{w.shorts(262, {photometric}), w.longs(256, {2}), w.longs(257, {2})};
    if (!make.empty()) tags.push_back(w.ascii(271, make));
    if (tag7000) tags.push_back(w.shorts(0x7000, {1}));
    return w.finish(w.add_ifd(tags));
}

TEST(DetectRawFormat, RecognitionOrder) {
    const auto u = [](RawFormat f) { return static_cast<std::uint8_t>(f); };
    struct Case {
        std::vector<std::byte> bytes;
        std::uint8_t want;
    };
    std::vector<Case> cases{
        {bytes_of(std::string("\0\0\0\x18" "ftypcrx ", 12)), u(RawFormat::Cr3)},
        {bytes_of("FUJIFILMCCD-RAW 0201"), u(RawFormat::Raf)},
        {bytes_of("FUJIFILMCCD-RA"), kNotRaw},
        {bytes_of(std::string("II*\0\x08\0\0\0CR\x02", 11)), u(RawFormat::Cr2)},
        {bytes_of(std::string("II*\0\x08\0\0\0CR", 10)), kNotRaw},
        {bytes_of(std::string("IIU\0\x08\0\0\0", 8)), u(RawFormat::Rw2)},
        {bytes_of(std::string("IIRO\x08\0\0\0", 8)), u(RawFormat::Orf)},
        {bytes_of(std::string("MMOR\0\0\0\x08", 8)), u(RawFormat::Orf)},
        {bytes_of("II*"), kNotRaw},
        {cfa_tiff("nikon corporation"), u(RawFormat::Nef)},
        {cfa_tiff("SONY"), u(RawFormat::Arw)},
        {cfa_tiff("Ricoh Imaging"), u(RawFormat::Pef)},
        {cfa_tiff("OM Digital Solutions"), u(RawFormat::Orf)},
        {cfa_tiff("Leica", 34892), u(RawFormat::TiffEp)},
        {cfa_tiff(""), u(RawFormat::TiffEp)},
        {cfa_tiff("SONY", 2, true), u(RawFormat::Arw)},
        {cfa_tiff("Canon", 2, true), kNotRaw},
        {cfa_tiff("SONY", 2), kNotRaw},
        {[] {
             testing::DngSpec s;
             s.ifd0_tags = [](const TiffWriter& w, auto& t) { t.push_back(w.ascii(271, "SONY")); };
             return testing::make_dng(s);
         }(),
         u(RawFormat::Dng)},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(detect_raw_format(cases[i].bytes), cases[i].want) << i;
}

TEST(DecodeRaw, EntryRefusals) {
    const codecs::DecodeLimits limits;
    auto cr3 = decode_raw(bytes_of(std::string("\0\0\0\x18" "ftypcrx ", 12)), limits);
    EXPECT_EQ(cr3.error().message(), "unsupported camera raw: Canon CR3 (ISO BMFF / CRX) is not decoded yet");
    auto raf = decode_raw(bytes_of("FUJIFILMCCD-RAW 0201"), limits);
    EXPECT_EQ(raf.error().message(), "unsupported camera raw: Fujifilm RAF is not decoded yet");
    EXPECT_EQ(decode_raw(cfa_tiff("SONY", 2), limits).error(), RawError::not_raw());
}

TEST(RawLimits, SizeGateOrderAndTexts) {
    codecs::DecodeLimits l;
    l.max_width = 100;
    l.max_height = 100;
    l.max_pixels = 5000;
    l.max_alloc = 1000;
    EXPECT_EQ(check_raw_limits(l, 0, 1000, 2).error().message(), "malformed camera raw: zero-sized image 0x1000");
    EXPECT_EQ(check_raw_limits(l, 101, 1, 2).error().message(), "camera raw exceeds limits: dimensions 101x1 exceed 100x100");
    EXPECT_EQ(check_raw_limits(l, 100, 51, 2).error().message(), "camera raw exceeds limits: 5100 pixels exceed 5000");
    EXPECT_EQ(check_raw_limits(l, 10, 10, 11).error().message(), "camera raw exceeds limits: 1100 bytes exceed 1000");
    EXPECT_TRUE(check_raw_limits(l, 10, 10, 10));
    l.max_alloc = UINT64_MAX - 1;
    l.max_pixels = UINT64_MAX;
    l.max_width = l.max_height = UINT32_MAX;
    EXPECT_EQ(check_raw_limits(l, 1u << 20, 1u << 20, 1ull << 40).error().text,
              fmt::format("{} bytes exceed {}", UINT64_MAX, UINT64_MAX - 1));
}

TEST(RawHelpers, BandsWhiteEstimateRephaseBayer) {
    EXPECT_EQ(rows_per_band(100), 256u);
    EXPECT_EQ(rows_per_band(4096), 16u);
    EXPECT_EQ(rows_per_band(65536), 1u);
    EXPECT_EQ(rows_per_band(70000), 1u);

    std::vector<std::uint16_t> zeros(100, 0);
    EXPECT_EQ(estimate_white_level(zeros, 12), 4095.0f);
    EXPECT_EQ(estimate_white_level(zeros, 20), 65535.0f);
    std::vector<std::uint16_t> clipped(1000, 100);
    clipped[3] = 4000;
    clipped[4] = 4000;  // 2 of 1000 samples at the top: enough
    EXPECT_EQ(estimate_white_level(clipped, 12), 4000.0f * 0.995f);

    BlackLevel b{{1, 2, 3, 4}, {}, {}, 2, 2};
    EXPECT_EQ(BlackLevel::rephase(b, 1, 0).values, (std::vector<float>{2, 1, 4, 3}));
    EXPECT_EQ(BlackLevel::rephase(b, 1, 1).values, (std::vector<float>{4, 3, 2, 1}));

    EXPECT_TRUE((CfaPattern{{0, 1, 1, 2}, 2, 2, 0, 0}.is_bayer()));
    EXPECT_TRUE((CfaPattern{{1, 0, 2, 1, 1, 0, 2, 1}, 2, 4, 0, 0}.is_bayer()));
    EXPECT_FALSE((CfaPattern{{0, 1, 1, 1}, 2, 2, 0, 0}.is_bayer()));
    EXPECT_FALSE((CfaPattern{std::vector<std::uint8_t>(36, 1), 6, 6, 0, 0}.is_bayer()));
}

}  // namespace
}  // namespace lf::raw
