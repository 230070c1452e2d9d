#include "codecs/pnm.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "codecs/decode.h"
#include "codecs/encode.h"
#include "codecs/peer_tools_for_tests.h"

namespace lf::codecs {
namespace {

Bytes b(std::string s) { return Bytes(s.begin(), s.end()); }

CodecResult<ImageBuf> dec(const std::string& s, const DecodeLimits& l = {}) { return decode_pnm(b(s), l); }

TEST(Pnm, ReadsTheFamily) {
    EXPECT_EQ(dec("P1 3 1 0 1#c\n0")->pixels, (Bytes{255, 0, 255}));
    EXPECT_EQ(dec(std::string("P4 10 1\n\x80\x40", 10))->pixels, (Bytes{0, 255, 255, 255, 255, 255, 255, 255, 255, 0}));
    EXPECT_EQ(dec("P2 2 1 100 50 100")->pixels, (Bytes{128, 255}));
    auto p5 = dec(std::string("P5 1 1 1023\n\x02\x00", 14));
    ASSERT_TRUE(p5);
    EXPECT_EQ(p5->sample, SampleFormat::U16);
    std::uint16_t v;
    std::memcpy(&v, p5->pixels.data(), 2);
    EXPECT_EQ(v, 32800);
    EXPECT_EQ(dec("P6 1 1 255  AB")->pixels, (Bytes{' ', 'A', 'B'}));
    auto pam = dec("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\nabcd");
    EXPECT_EQ(pam->model, ColorModel::Cmyk);
    const float le[2] = {1.5f, -2.0f};
    std::string pf = "Pf 1 2 -1.0\n";
    pf.append(reinterpret_cast<const char*>(le), 8);
    auto pfm = dec(pf);
    ASSERT_TRUE(pfm);
    float out[2];
    std::memcpy(out, pfm->pixels.data(), 8);
    EXPECT_EQ(out[0], -2.0f);  // rows are stored bottom-up
    EXPECT_EQ(out[1], 1.5f);
    EXPECT_TRUE(dec("P2 1 1 +255 7"));
}

TEST(Pnm, RefusesWithExactTexts) {
    struct Case { std::string in; std::string text; };
    const std::vector<Case> cases{
        {"P3 1 1 255 256 0 0", "Pnm: malformed data: sample exceeds maxval"},
        {"P2 1 1 0 0", "Pnm: malformed data: invalid maxval 0"},
        {"P5 1 1 255\n", "Pnm: malformed data: truncated raster"},
        {"P5 1 1 255", "Pnm: malformed data: missing whitespace after header"},
        {"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nENDHDR\n", "Pnm: malformed data: incomplete PAM header"},
        {"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\nabcd",
         "Pnm: PAM tuple type \"GRAYSCALE\" with depth 4"},
        {"Pf 1 1 0\nabcd", "Pnm: malformed data: invalid PFM scale"},
        {"P2 -1 1 255 0", "Pnm: malformed data: invalid integer in header"},
        {"P9 1 1", "Pnm: malformed data: unknown Netpbm subtype"},
        {"P2 1 1", "Pnm: malformed data: unexpected end of header"},
        {"P5 300000 10 255\n", "limit exceeded: dimensions 300000x10 exceed max 262144x262144"},
    };
    for (const auto& c : cases) {
        auto r = dec(c.in);
        ASSERT_FALSE(r) << c.in;
        EXPECT_EQ(r.error().message(), c.text);
    }
    EXPECT_EQ(pnm_samples_to_image(1, 1, ColorModel::Gray, 65536, std::vector<std::uint32_t>{0}).error().text,
              "invalid maxval 65536");
    const std::vector<std::uint32_t> s{1000, 500};
    auto img = pnm_samples_to_image(2, 1, ColorModel::Gray, 1000, s);
    std::uint16_t v[2];
    std::memcpy(v, img->pixels.data(), 4);
    EXPECT_EQ(v[0], 65535);
    EXPECT_EQ(v[1], 32768);
}

TEST(Pnm, WritesVariants) {
    auto g = *ImageBuf::from_pixels(2, 1, ColorModel::Gray, SampleFormat::U8, Bytes{0, 255});
    EXPECT_EQ(*encode_pnm(g, ColorModel::Gray, SampleFormat::U8), b(std::string("P5\n2 1\n255\n\x00\xff", 13)));
    auto rgba16 = *ImageBuf::from_pixels(1, 1, ColorModel::Rgba, SampleFormat::U16, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(*encode_pnm(rgba16, ColorModel::Rgba, SampleFormat::U16),
              b(std::string("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n") +
                "\x02\x01\x04\x03\x06\x05\x08\x07"));
    const float f[2] = {1.0f, 2.0f};
    auto gf = *ImageBuf::from_f32_samples(1, 2, ColorModel::Gray, f);
    auto pf = *encode_pnm(gf, ColorModel::Gray, SampleFormat::F32);
    Bytes want = b("Pf\n1 2\n-1.0\n");
    const float rev[2] = {2.0f, 1.0f};
    want.insert(want.end(), reinterpret_cast<const std::uint8_t*>(rev), reinterpret_cast<const std::uint8_t*>(rev) + 8);
    EXPECT_EQ(pf, want);
    auto rgbaf = *ImageBuf::from_f32_samples(1, 1, ColorModel::Rgba, std::vector<float>{1, 1, 1, 1});
    EXPECT_EQ(encode_pnm(rgbaf, ColorModel::Rgba, SampleFormat::F32).error().text, "PFM cannot store Rgba");
}

// Files written by the netpbm tools decode to the pixels that ImageMagick reads.
TEST(Pnm, NetpbmToolFilesMatchPeer) {
    using namespace testing;
    if (!have_tool("pgmramp") || !have_tool("convert")) GTEST_SKIP() << "netpbm or ImageMagick missing";
    const auto dir = temp_dir();
    const std::vector<std::string> makers{
        "pgmramp -lr 17 5", "pgmramp -lr 17 5 | pnmdepth 1000", "ppmpat -g2 13 7 | pnmtoplainpnm",
        "pbmmake -g 11 3", "pbmmake -g 11 3 | pnmtoplainpnm", "ppmpat -g2 13 7 | pamtopam"};
    for (std::size_t i = 0; i < makers.size(); ++i) {
        const auto path = dir / ("n" + std::to_string(i) + ".pnm");
        ASSERT_EQ(std::system((makers[i] + " > " + path.string() + " 2>/dev/null").c_str()), 0) << makers[i];
        auto ours = decode_image_sniffed(read_file(path));
        ASSERT_TRUE(ours) << makers[i] << ": " << ours.error().message();
        const bool wide = ours->sample == SampleFormat::U16;
        auto peer = run_peer("convert " + path.string() + " -depth " + (wide ? "16" : "8") + " -endian LSB " +
                             (family(ours->model) == 0 ? "gray:-" : "rgb:-"));
        EXPECT_EQ(ours->pixels, peer.out) << makers[i];
    }
}

}  // namespace
}  // namespace lf::codecs
