#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "cms/lcms_test_util.h"
#include "cms/lut_tags.h"
#include "cms/profile.h"
#include "cms/profile_test_util.h"
#include "core/siphash.h"

namespace lf::cms {
namespace {

using testing::expect_lcms_agrees;

std::uint32_t be32(const std::vector<std::uint8_t>& v, std::size_t at) {
    return (std::uint32_t(v[at]) << 24) | (std::uint32_t(v[at + 1]) << 16) | (std::uint32_t(v[at + 2]) << 8) | v[at + 3];
}

TEST(WriteTest, MinimalProfileLayout) {
    Profile p;
    p.description.clear();
    const auto b = write_icc_profile(p);
    ASSERT_EQ(b.size(), 216u);
    EXPECT_EQ(be32(b, 0), 216u);
    EXPECT_EQ(be32(b, 8), 0x04300000u);
    EXPECT_EQ(be32(b, 12), sig("mntr"));
    EXPECT_EQ(be32(b, 16), sig("RGB "));
    EXPECT_EQ(be32(b, 20), sig("XYZ "));
    const std::vector<std::uint8_t> date(b.begin() + 24, b.begin() + 36);
    EXPECT_EQ(date, (std::vector<std::uint8_t>{0x07, 0xEA, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(be32(b, 36), sig("acsp"));
    EXPECT_EQ(be32(b, 68), 63190u);
    EXPECT_EQ(be32(b, 72), 65536u);
    EXPECT_EQ(be32(b, 76), 54061u);
    EXPECT_TRUE(std::all_of(b.begin() + 84, b.begin() + 128, [](auto c) { return c == 0; }));
    EXPECT_EQ(be32(b, 128), 3u);
    // desc and cprt share one 28-byte mluc element, then wtpt.
    EXPECT_EQ(be32(b, 132), sig("desc"));
    EXPECT_EQ(be32(b, 136), 168u);
    EXPECT_EQ(be32(b, 140), 28u);
    EXPECT_EQ(be32(b, 144), sig("cprt"));
    EXPECT_EQ(be32(b, 148), 168u);
    EXPECT_EQ(be32(b, 152), 28u);
    EXPECT_EQ(be32(b, 156), sig("wtpt"));
    EXPECT_EQ(be32(b, 160), 196u);
    EXPECT_EQ(be32(b, 164), 20u);
    expect_lcms_agrees(p, b, "minimal");
}

TEST(WriteTest, SharesEqualElementsAndPadsOddCurves) {
    Profile p;
    p.description = "x";
    p.colorant_matrix = Matrix3{0.5, 0.25, 0.125, 0.25, 0.5, 0.25, 0.0, 0.125, 0.75};
    p.rgb_trc = std::array<Curve, 3>{Curve::sampled({0.0f, 0.5f, 1.0f}), Curve::sampled({0.0f, 0.5f, 1.0f}),
                                     Curve::sampled({0.0f, 0.5f, 1.0f})};
    const auto b = write_icc_profile(p);
    const std::uint32_t n = be32(b, 128);
    std::vector<std::array<std::uint32_t, 3>> entries;
    for (std::uint32_t j = 0; j < n; ++j) entries.push_back({be32(b, 132 + 12 * j), be32(b, 136 + 12 * j), be32(b, 140 + 12 * j)});
    auto find = [&](std::uint32_t s) { return *std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e[0] == s; }); };
    const auto r = find(sig("rTRC"));
    EXPECT_EQ(r[2], 18u);   // the table size excludes the two alignment bytes
    EXPECT_EQ(find(sig("gTRC"))[1], r[1]);
    EXPECT_EQ(find(sig("bTRC"))[1], r[1]);
    EXPECT_EQ(b[r[1] + 18], 0);
    EXPECT_EQ(b[r[1] + 19], 0);
    EXPECT_EQ(b.size() % 4, 0u);
    for (const auto& e : entries) EXPECT_EQ(e[1] % 4, 0u);
    expect_lcms_agrees(p, b, "shared curves");
}

float q16(int k) { return static_cast<float>(k) / 65535.0f; }
float q8(int k) { return static_cast<float>(k) / 255.0f; }
double qs(int k) { return static_cast<double>(k) / 65536.0; }

std::vector<float> ramp16(std::size_t n, int step, int start = 0) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = q16(static_cast<int>((start + step * static_cast<int>(i)) % 65536));
    return v;
}

Curve table16(std::initializer_list<int> ks) {
    std::vector<float> v;
    for (int k : ks) v.push_back(q16(k));
    return Curve::sampled(std::move(v));
}

// A profile that uses every tag the writer knows, with values that survive
// quantisation exactly, so that reading it back must give the same fields.
Profile rich_profile() {
    Profile p;
    p.profile_class = ProfileClass::Output;
    p.color_space = ColorSpace::Rgb;
    p.rendering_intent = 2;
    p.white_point = {qs(60000), 1.0, qs(50000)};
    p.black_point = Xyz{qs(300), qs(310), qs(250)};
    p.chad = Matrix3{qs(68000), qs(1500), qs(-4000), qs(2000), qs(64000), qs(-900), qs(-600), qs(1000), qs(49000)};
    p.colorant_matrix = Matrix3{qs(28576), qs(25239), qs(9375), qs(14581), qs(46983), qs(3972), qs(912), qs(6361), qs(46788)};
    p.rgb_trc = std::array<Curve, 3>{Curve::gamma(qs(144179)),
                                     Curve::parametric(3, {qs(157286), qs(62119), qs(3416), qs(5072), qs(2651), 0, 0}),
                                     table16({0, 1000, 30000, 65535})};
    p.gray_trc = Curve::parametric(4, {qs(131072), qs(65536), 0, qs(6000), qs(3000), qs(100), qs(50)});

    const std::vector<Curve> id3(3, Curve::identity());
    LutTag lut16;
    lut16.kind = LutKind::Lut16;
    lut16.in_channels = lut16.out_channels = 3;
    lut16.stages = {stage::Curves{{table16({0, 30000, 65535}), table16({0, 20000, 65535}), table16({5, 40000, 65000})}},
                    stage::Clut(Clut({2, 2, 2}, 3, ramp16(24, 2731))),
                    stage::Curves{{table16({0, 65535}), table16({65535, 0}), table16({0, 12345})}}};
    LutTag lut8;
    lut8.kind = LutKind::Lut8;
    lut8.in_channels = lut8.out_channels = 3;
    std::vector<float> t256(256), clut8(27 * 3);
    for (int i = 0; i < 256; ++i) t256[i] = q8(255 - i);
    for (std::size_t i = 0; i < clut8.size(); ++i) clut8[i] = q8(static_cast<int>(i * 3));
    lut8.stages = {stage::Curves{std::vector<Curve>(3, Curve::sampled(t256))}, stage::Clut(Clut({3, 3, 3}, 3, clut8)),
                   stage::Curves{std::vector<Curve>(3, Curve::sampled(t256))}};
    LutTag ab;
    ab.kind = LutKind::LutAB;
    ab.in_channels = ab.out_channels = 3;
    ab.stages = {stage::Curves{{Curve::gamma(2.0), Curve::identity(), table16({0, 65535, 65535})}},
                 stage::Clut(Clut({2, 3, 2}, 3, ramp16(36, 1800))),
                 stage::Curves{id3},
                 stage::Matrix{{qs(65536), qs(-100), 0, 0, qs(70000), 0, qs(20), 0, qs(60000)}, {qs(10), 0, qs(-10)}, 3, 3},
                 stage::Curves{{Curve::gamma(0.5), Curve::gamma(1.5), Curve::identity()}}};
    LutTag ba;
    ba.kind = LutKind::LutAB;
    ba.in_channels = ba.out_channels = 3;
    ba.stages = {stage::Curves{id3},
                 stage::Matrix{{1, 0, 0, 0, 1, 0, 0, 0, qs(32768)}, {0, 0, 0}, 3, 3},
                 stage::Curves{{Curve::gamma(3.0), Curve::identity(), Curve::identity()}},
                 stage::Clut(Clut({3, 3, 3}, 3, ramp16(81, 800))),
                 stage::Curves{id3}};
    LutTag btoa16 = lut16;
    btoa16.stages.insert(btoa16.stages.begin(), matrix_stage({qs(60000), qs(1000), 0, 0, 1, 0, 0, 0, 1}));
    p.a_to_b = {lut16, lut8, ab};
    p.b_to_a = {ba, btoa16, std::nullopt};
    p.description = "Pr\xC3\xBC" "fprofil \xE2\x9C\x93";
    p.copyright = "No rights reserved";
    return p;
}

TEST(WriteTest, RoundTripsEveryTagKindExactly) {
    Profile p = rich_profile();
    const auto bytes = write_icc_profile(p);
    EXPECT_EQ(write_icc_profile(p), bytes);   // deterministic
    auto back = Profile::parse(bytes);
    ASSERT_TRUE(back) << back.error().explain();
    EXPECT_TRUE(back->same_fields(p));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(back->a_to_b[k], p.a_to_b[k]) << "AToB" << k;
        EXPECT_EQ(back->b_to_a[k], p.b_to_a[k]) << "BToA" << k;
    }
    EXPECT_EQ(back->rgb_trc, p.rgb_trc);
    EXPECT_EQ(back->description, p.description);
    EXPECT_EQ(*back->icc_bytes(), bytes);
    EXPECT_EQ(back->fingerprint(), p.fingerprint());
    expect_lcms_agrees(p, bytes, "rich profile");

    // What the format cannot hold comes back quantised, trimmed or as its
    // equivalent form; the version always becomes 4.3.
    Profile q = p;
    q.version_major = 2;
    q.version_minor = 0x10;
    q.white_point = {0.9642, 1.0, 0.8249};
    q.rgb_trc = std::array<Curve, 3>{Curve::parametric(0, {2.2, 0, 0, 0, 0, 0, 0}), Curve::sampled({0.3f, 0.7f}),
                                     Curve::identity()};
    q.description = "  spaced  ";
    auto qb = Profile::parse(write_icc_profile(q));
    ASSERT_TRUE(qb);
    EXPECT_EQ(qb->version_major, 4);
    EXPECT_EQ(qb->version_minor, 0x30);
    EXPECT_EQ(qb->white_point, kD50Fixed);
    EXPECT_EQ((*qb->rgb_trc)[0], Curve::gamma(round_s15fixed16(2.2)));
    EXPECT_EQ((*qb->rgb_trc)[1], table16({19661, 45875}));
    EXPECT_EQ(qb->description, "spaced");
}

TEST(WriteTest, LeavesOutTablesItCannotEncode) {
    Profile p;
    p.color_space = ColorSpace::Lab;
    p.pcs_is_lab = true;
    LutTag odd;
    odd.kind = LutKind::Lut16;   // a lut16 needs curves, CLUT, curves
    odd.in_channels = odd.out_channels = 3;
    odd.stages = {stage::Curves{std::vector<Curve>(3, Curve::identity())}};
    p.a_to_b[0] = odd;
    LutTag fine = odd;
    fine.kind = LutKind::LutAB;
    p.a_to_b[1] = fine;
    auto back = Profile::parse(write_icc_profile(p));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->a_to_b[0]);
    EXPECT_EQ(back->a_to_b[1], fine);
}

TEST(WriteTest, FingerprintIsSipHashOfLengthAndBytes) {
    Profile p;
    p.description = "fingerprint";
    const auto bytes = write_icc_profile(p);
    std::vector<std::uint8_t> fed(8);
    for (int k = 0; k < 8; ++k) fed[k] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(bytes.size()) >> (8 * k));
    fed.insert(fed.end(), bytes.begin(), bytes.end());
    const auto want = core::siphash13(std::as_bytes(std::span(fed)));
    EXPECT_EQ(p.fingerprint(), want);
    const Profile copy = p;
    EXPECT_EQ(copy.fingerprint(), want);

    Profile stored = Profile(p).refresh_icc_bytes();
    EXPECT_TRUE(stored.has_stored_icc_bytes());
    EXPECT_EQ(stored.fingerprint(), want);
    stored.description = "changed";
    EXPECT_EQ(stored.fingerprint(), want);   // the stored bytes still say "fingerprint"
    const Profile refreshed = std::move(stored).refresh_icc_bytes();
    EXPECT_NE(refreshed.fingerprint(), want);
    EXPECT_EQ(refreshed.fingerprint(), Profile::parse(*refreshed.icc_bytes())->fingerprint());
}

// parse -> write -> parse gives the same fields (with the version set to 4.3),
// writing is idempotent, and lcms reads what we read from both byte strings.
void check_real_profile(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    SCOPED_TRACE(name);
    auto p = Profile::parse(bytes);
    ASSERT_TRUE(p) << p.error().explain();
    expect_lcms_agrees(*p, bytes, name + " (original bytes)");
    const auto written = write_icc_profile(*p);
    auto again = Profile::parse(written);
    ASSERT_TRUE(again) << again.error().explain();
    Profile expected = *p;
    expected.version_major = 4;
    expected.version_minor = 0x30;
    EXPECT_TRUE(again->same_fields(expected));
    EXPECT_EQ(write_icc_profile(*again), written);
    expect_lcms_agrees(*again, written, name + " (written bytes)");
}

TEST(RealProfilesTest, FixturesRoundTrip) {
    for (const char* name : {"Gray.icc", "Gray-CIE_L.icc", "compatibleWithAdobeRGB1998.icc", "Gamma5000K.icc",
                             "CineLogCurve.icc"}) {
        check_real_profile(testing::read_file(testing::fixture(name)), name);
    }
}

TEST(RealProfilesTest, SystemProfilesRoundTrip) {
    const std::filesystem::path root = "/usr/share/color/icc";
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no system profiles";
    int seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".icc" && ext != ".icm") continue;
        const auto bytes = testing::read_file(entry.path().string());
        // colord's named-colour profiles carry a BToA0 table whose matrix and M
        // curve offsets point into other elements: refused with the tag named.
        const auto header_class = bytes.size() >= 16 ? be32(bytes, 12) : 0;
        if (header_class == sig("nmcl")) {
            auto r = Profile::parse(bytes);
            if (!r) {
                EXPECT_EQ(r.error().context, "tag 'B2A0'") << entry.path();
                continue;
            }
        }
        check_real_profile(bytes, entry.path().string());
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

TEST(RealProfilesTest, LcmsMadeProfilesParse) {
    struct Made {
        const char* name;
        cmsHPROFILE h;
    };
    cmsToneCurve* g22 = cmsBuildGamma(nullptr, 2.2);
    const Made made[] = {
        {"lcms sRGB", cmsCreate_sRGBProfile()},
        {"lcms Lab v4", cmsCreateLab4Profile(nullptr)},
        {"lcms Lab v2", cmsCreateLab2Profile(nullptr)},
        {"lcms XYZ", cmsCreateXYZProfile()},
        {"lcms gray 2.2", cmsCreateGrayProfile(cmsD50_xyY(), g22)},
        {"lcms abstract", cmsCreateBCHSWabstractProfile(9, 10, 5, 20, 30, 5000, 6500)},
    };
    for (const auto& m : made) {
        ASSERT_TRUE(m.h) << m.name;
        const auto bytes = testing::lcms_save(m.h);
        cmsCloseProfile(m.h);
        ASSERT_FALSE(bytes.empty()) << m.name;
        check_real_profile(bytes, m.name);
    }
    cmsFreeToneCurve(g22);
}

}  // namespace
}  // namespace lf::cms
