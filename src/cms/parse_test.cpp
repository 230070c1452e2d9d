#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cms/lut_tags.h"
#include "cms/profile.h"
#include "cms/profile_test_util.h"

namespace lf::cms {
namespace {

using testing::IccBuilder;
using testing::xyz_element;

std::vector<std::uint8_t> bare_header(std::size_t size) {
    std::vector<std::uint8_t> v(size, 0);
    testing::put32(v, 36, sig("acsp"));
    return v;
}

TEST(ParseTest, HeaderErrorsAndMinimalProfile) {
    EXPECT_EQ(Profile::parse(bare_header(131)).error(), IccError::truncated());
    auto no_acsp = bare_header(200);
    no_acsp[36] = 'b';
    EXPECT_EQ(Profile::parse(no_acsp).error(), IccError::not_icc());

    auto minimal = Profile::parse(bare_header(132));
    ASSERT_TRUE(minimal) << minimal.error().explain();
    EXPECT_EQ(minimal->white_point, kD50);
    EXPECT_FALSE(minimal->rgb_trc || minimal->gray_trc || minimal->colorant_matrix || minimal->black_point);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(minimal->a_to_b[k] || minimal->b_to_a[k]);
    EXPECT_EQ(minimal->description, "");
    EXPECT_EQ(minimal->copyright, "");
    EXPECT_EQ(minimal->profile_class.kind, ProfileClass::Kind::Unknown);
    EXPECT_EQ(minimal->color_space, ColorSpace::unknown(0));
}

TEST(ParseTest, HeaderFields) {
    IccBuilder b;
    b.cls = sig("prtr");
    b.space = sig("CMYK");
    b.pcs = sig("Lab ");
    struct Case {
        std::uint32_t field;
        std::uint8_t want;
    };
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{4, 0}, Case{0x00010002, 2}, Case{0xFFFF0001, 1}}) {
        b.intent = c.field;
        auto p = Profile::parse(b.build());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->rendering_intent, c.want) << c.field;
        EXPECT_EQ(p->profile_class, ProfileClass::Output);
        EXPECT_EQ(p->color_space, ColorSpace::Cmyk);
        EXPECT_TRUE(p->pcs_is_lab);
        EXPECT_EQ(p->version_major, 2);
        EXPECT_EQ(p->version_minor, 0x40);
    }
}

TEST(ParseTest, DeclaredSizeBoundsTagsAndStoredBytes) {
    IccBuilder b;
    b.tag("wtpt", xyz_element(0.5, 0.5, 0.5));
    const auto good = b.build();   // wtpt is the last 20 bytes
    const std::size_t n = good.size();

    // Declared size below 132 is ignored; the whole input is the profile.
    auto zero = good;
    testing::put32(zero, 0, 0);
    zero.push_back(7);
    auto p0 = Profile::parse(zero);
    ASSERT_TRUE(p0);
    EXPECT_EQ(p0->white_point[0], 0.5);
    EXPECT_EQ(*p0->icc_bytes(), zero);

    // Trailing bytes after a plausible declared size are not part of the
    // profile: they are not read and not kept.
    auto padded = good;
    padded.insert(padded.end(), {1, 2, 3, 4, 5});
    auto pp = Profile::parse(padded);
    ASSERT_TRUE(pp);
    EXPECT_EQ(*pp->icc_bytes(), good);
    EXPECT_EQ(pp->fingerprint(), Profile::parse(good)->fingerprint());

    // A declared size that cuts a tag makes it truncated.
    auto cut = good;
    testing::put32(cut, 0, static_cast<std::uint32_t>(n - 4));
    EXPECT_EQ(Profile::parse(cut).error(), IccError::truncated());
    EXPECT_EQ(Profile::parse(cut).error().context, "tag 'wtpt'");

    // A declared size beyond the input limits nothing; the input end does.
    auto big = good;
    testing::put32(big, 0, static_cast<std::uint32_t>(n + 100));
    ASSERT_TRUE(Profile::parse(big));
    EXPECT_EQ(*Profile::parse(big)->icc_bytes(), big);
    big.resize(n - 1);
    EXPECT_EQ(Profile::parse(big).error(), IccError::truncated());
}

TEST(ParseTest, TagTableLimits) {
    auto make = [](std::uint32_t count) {
        auto v = bare_header(132 + 12 * std::size_t{count});
        testing::put32(v, 0, static_cast<std::uint32_t>(v.size()));
        testing::put32(v, 128, count);
        return v;
    };
    auto too_many = Profile::parse(make(1025));
    ASSERT_FALSE(too_many);
    EXPECT_EQ(too_many.error().message(), "invalid ICC profile: 1025 tags");
    EXPECT_TRUE(Profile::parse(make(1024)));
    auto short_table = make(3);
    short_table.resize(short_table.size() - 1);
    testing::put32(short_table, 0, 0);
    EXPECT_EQ(Profile::parse(short_table).error(), IccError::truncated());
}

TEST(ParseTest, TolerantAndStrictTags) {
    // First entry of a signature wins; a broken black point is dropped; partial
    // colorant and curve sets are dropped; a chad of another type is ignored.
    IccBuilder b;
    b.tag("wtpt", xyz_element(0.25, 0.5, 0.75))
        .tag("wtpt", testing::curv_element({}))
        .tag("bkpt", testing::curv_element({}))
        .tag("rXYZ", xyz_element(0.4, 0.2, 0.0))
        .tag("gXYZ", xyz_element(0.3, 0.7, 0.1))
        .tag("rTRC", testing::curv_element({}))
        .tag("gTRC", testing::curv_element({}))
        .tag("chad", write_xyz_element(kD50));
    auto p = Profile::parse(b.build());
    ASSERT_TRUE(p) << p.error().explain();
    EXPECT_EQ(p->white_point, (Xyz{0.25, 0.5, 0.75}));
    EXPECT_FALSE(p->black_point);
    EXPECT_FALSE(p->colorant_matrix);
    EXPECT_FALSE(p->rgb_trc);
    EXPECT_FALSE(p->chad);

    struct Case {
        IccBuilder profile;
        std::string message;
        std::string context;
    };
    std::vector<Case> cases;
    {
        IccBuilder c;
        c.tag("wtpt", testing::curv_element({}));
        cases.push_back({c, "invalid ICC profile: tag wtpt is not XYZType", "tag 'wtpt'"});
    }
    {
        IccBuilder c;
        c.tag("bXYZ", xyz_element(1, 2, 3));
        c.tags.back().second.resize(16);
        cases.push_back({c, "invalid ICC profile: tag bXYZ is not XYZType", "tag 'bXYZ'"});
    }
    {
        IccBuilder c;
        c.tag("kTRC", xyz_element(1, 2, 3));
        cases.push_back({c, "unsupported ICC feature: curve type XYZ ", "tag 'kTRC'"});
    }
    {
        IccBuilder c;
        c.tag("A2B1", testing::curv_element({}));
        cases.push_back({c, "unsupported ICC feature: LUT type curv", "tag 'A2B1'"});
    }
    for (const char* t : {"desc", "cprt", "chad", "gTRC"}) {
        IccBuilder c;
        c.tags.emplace_back(testing::sig4(t), std::vector<std::uint8_t>(8, 0));
        auto bytes = c.build();
        testing::put32(bytes, 132 + 8, 4096);   // the one entry's size
        auto r = Profile::parse(bytes);
        ASSERT_FALSE(r) << t;
        EXPECT_EQ(r.error(), IccError::truncated()) << t;
        EXPECT_EQ(r.error().context, std::string("tag '") + t + "'");
    }
    for (const auto& c : cases) {
        auto r = Profile::parse(c.profile.build());
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(r.error().message(), c.message);
        EXPECT_EQ(r.error().context, c.context);
    }
}

// A lutAtoB/lutBtoA tag of identity curves only (in = out = n).
std::vector<std::uint8_t> curves_only_lut(bool atob, std::uint8_t n) {
    LutTag t;
    t.in_channels = n;
    t.out_channels = n;
    t.stages.push_back(stage::Curves{std::vector<Curve>(n, Curve::identity())});
    return *encode_lutab(t, atob);
}

TEST(ParseTest, LookupTablesMustFitTheColourSpace) {
    IccBuilder rgb;
    LutTag t4;
    // 4 -> 3: a CLUT with four inputs.
    t4.in_channels = 4;
    t4.out_channels = 3;
    t4.stages = {stage::Curves{std::vector<Curve>(4, Curve::identity())},
                 stage::Clut(Clut({2, 2, 2, 2}, 3, std::vector<float>(48, 0.5f))),
                 stage::Curves{std::vector<Curve>(3, Curve::identity())}};
    rgb.tag("A2B0", *encode_lutab(t4, true));
    auto r = Profile::parse(rgb.build());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid ICC profile: AToB tag has 4\u21923 channels for a Rgb profile");

    IccBuilder btoa;
    btoa.space = sig("CMYK");
    btoa.tag("B2A2", curves_only_lut(false, 3));
    EXPECT_EQ(Profile::parse(btoa.build()).error().message(),
              "invalid ICC profile: BToA tag has 3\u21923 channels for a Cmyk profile");

    // Unknown colour spaces only check the connection-space side.
    IccBuilder unknown;
    unknown.space = sig("zzzz");
    unknown.tag("A2B0", *encode_lutab(t4, true));
    auto u = Profile::parse(unknown.build());
    ASSERT_TRUE(u) << u.error().explain();
    EXPECT_EQ(u->a_to_b[0]->in_channels, 4u);
    unknown.tags.clear();
    unknown.tag("A2B0", curves_only_lut(true, 4));
    EXPECT_EQ(Profile::parse(unknown.build()).error().message(),
              fmt::format("invalid ICC profile: AToB tag has 4\u21924 channels for a Unknown({}) profile", sig("zzzz")));
}

TEST(ParseTest, Fixtures) {
    using testing::fixture;
    using testing::read_file;

    auto gray = Profile::parse(read_file(fixture("Gray.icc")));
    ASSERT_TRUE(gray) << gray.error().explain();
    EXPECT_EQ(gray->color_space, ColorSpace::Gray);
    ASSERT_TRUE(gray->gray_trc);
    EXPECT_EQ(*gray->gray_trc, Curve::gamma(1.0));
    EXPECT_TRUE(gray->black_point);
    EXPECT_FALSE(gray->description.empty());

    auto lgray = Profile::parse(read_file(fixture("Gray-CIE_L.icc")));
    ASSERT_TRUE(lgray);
    EXPECT_TRUE(lgray->pcs_is_lab);

    auto adobe = Profile::parse(read_file(fixture("compatibleWithAdobeRGB1998.icc")));
    ASSERT_TRUE(adobe);
    ASSERT_TRUE(adobe->colorant_matrix && adobe->rgb_trc);
    EXPECT_EQ((*adobe->rgb_trc)[0], Curve::gamma(563 / 256.0));
    EXPECT_EQ(adobe->version_major, 2);

    auto kelvin = Profile::parse(read_file(fixture("Gamma5000K.icc")));
    ASSERT_TRUE(kelvin);
    EXPECT_TRUE(kelvin->chad);
    EXPECT_TRUE(std::holds_alternative<Curve::Parametric>((*kelvin->rgb_trc)[0].kind));
    EXPECT_EQ(kelvin->version_major, 4);

    auto cine = Profile::parse(read_file(fixture("CineLogCurve.icc")));
    ASSERT_TRUE(cine);
    EXPECT_EQ(cine->profile_class, ProfileClass::Abstract);
    ASSERT_TRUE(cine->a_to_b[0]);
    EXPECT_EQ(cine->a_to_b[0]->kind, LutKind::Lut16);
    EXPECT_EQ(cine->a_to_b[0]->stages.size(), 3u);

    // A lut16 AToB0 whose CLUT has one grid point: interpolation would read
    // past the single node, so the profile is refused.
    auto one_point = Profile::parse(read_file(fixture("clut-one-point.icc")));
    ASSERT_FALSE(one_point);
    EXPECT_EQ(one_point.error().message(), "invalid ICC profile: CLUT with fewer than 2 grid points");
    EXPECT_EQ(one_point.error().context, "tag 'A2B0'");

    // A named-colour profile whose BToA0 lutBtoA table points its matrix and
    // M curves at bytes that are no curve elements: refused, naming the tag.
    auto crayons = Profile::parse(read_file(fixture("Crayons.icc")));
    ASSERT_FALSE(crayons);
    const std::string bad_type("\0\x01\0\0", 4);
    EXPECT_EQ(crayons.error(), IccError::unsupported("curve type " + bad_type));
    EXPECT_EQ(crayons.error().context, "tag 'B2A0'");
}

}  // namespace
}  // namespace lf::cms

namespace lf::cms {
namespace {

// Damaged profiles never crash the reader: deterministic byte mutations of the
// fixtures either parse (and then write and read back) or fail with an error.
TEST(ParseTest, MutatedProfilesFailCleanly) {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int parsed = 0, failed = 0;
    for (const char* name : {"Gray.icc", "compatibleWithAdobeRGB1998.icc", "Gamma5000K.icc", "CineLogCurve.icc"}) {
        const auto original = testing::read_file(testing::fixture(name));
        for (int round = 0; round < 400; ++round) {
            auto bytes = original;
            const int edits = 1 + static_cast<int>(next() % 4);
            for (int e = 0; e < edits; ++e) {
                // Favour the header and tag table, where offsets and counts live.
                const std::size_t span = next() % 3 == 0 ? bytes.size() : std::min<std::size_t>(bytes.size(), 400);
                bytes[next() % span] = static_cast<std::uint8_t>(next());
            }
            if (next() % 8 == 0) bytes.resize(next() % bytes.size());
            auto p = Profile::parse(bytes);
            if (!p) {
                ++failed;
                EXPECT_FALSE(p.error().message().empty());
                continue;
            }
            ++parsed;
            auto again = Profile::parse(write_icc_profile(*p));
            ASSERT_TRUE(again) << name << " round " << round << ": " << again.error().explain();
        }
    }
    EXPECT_GT(parsed, 0);
    EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace lf::cms
