#include "cms/lut_tags.h"

#include <gtest/gtest.h>

#include "cms/lcms_test_util.h"
#include "cms/profile_test_util.h"

namespace lf::cms {
namespace {

using testing::push16;
using testing::push32;
using testing::push_s15;
using testing::push_sig;
using testing::put32;

// An 'mft1'/'mft2' tag: i inputs, o outputs, g grid points, matrix m, n/m
// table entries (lut16 only); tables and CLUT filled with a simple ramp;
// without data the tag ends after the input tables.
std::vector<std::uint8_t> mft(bool sixteen, unsigned i, unsigned o, unsigned g, std::array<double, 9> m = {1, 0, 0, 0, 1, 0, 0, 0, 1},
                              unsigned n = 2, unsigned mm = 2, bool with_data = true) {
    std::vector<std::uint8_t> v;
    push_sig(v, sixteen ? "mft2" : "mft1");
    push32(v, 0);
    v.push_back(static_cast<std::uint8_t>(i));
    v.push_back(static_cast<std::uint8_t>(o));
    v.push_back(static_cast<std::uint8_t>(g));
    v.push_back(0);
    for (double x : m) push_s15(v, x);
    if (!sixteen) n = mm = 256;
    if (sixteen) {
        push16(v, static_cast<std::uint16_t>(n));
        push16(v, static_cast<std::uint16_t>(mm));
    }
    auto put = [&](unsigned k, unsigned count) {
        if (sixteen) {
            push16(v, static_cast<std::uint16_t>(count < 2 ? 0 : k * 65535 / (count - 1)));
        } else {
            v.push_back(static_cast<std::uint8_t>(count < 2 ? 0 : k * 255 / (count - 1)));
        }
    };
    for (unsigned c = 0; c < i; ++c) {
        for (unsigned k = 0; k < n; ++k) put(k, n);
    }
    if (!with_data) return v;   // input tables only
    std::size_t entries = o;
    for (unsigned c = 0; c < i; ++c) entries *= g;
    for (std::size_t k = 0; k < entries; ++k) put(static_cast<unsigned>(k % 7), 7);
    for (unsigned c = 0; c < o; ++c) {
        for (unsigned k = 0; k < mm; ++k) put(k, mm);
    }
    return v;
}

std::vector<std::uint8_t> head(std::vector<std::uint8_t> v, std::size_t n) {
    v.resize(n);
    return v;
}

std::string decode_error(const std::vector<std::uint8_t>& tag, bool atob = true) {
    auto r = decode_lut_tag(tag, atob);
    return r ? std::string("ok") : r.error().message();
}

TEST(LutTagTest, Lut8And16Checks) {
    struct Case {
        std::vector<std::uint8_t> tag;
        std::string want;
    };
    const Case cases[] = {
        {mft(true, 3, 3, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, 2), "invalid ICC profile: bad lut16 table size"},
        {mft(true, 3, 3, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2, 4097), "invalid ICC profile: bad lut16 table size"},
        {mft(true, 3, 3, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2, 4096), "ok"},
        {mft(true, 1, 1, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 4096, 2), "ok"},
        {mft(false, 16, 3, 2), "invalid ICC profile: bad lut dimensions"},
        {mft(false, 3, 0, 2), "invalid ICC profile: bad lut dimensions"},
        {mft(false, 3, 3, 0), "invalid ICC profile: bad lut dimensions"},
        {mft(false, 3, 3, 1), "invalid ICC profile: CLUT with fewer than 2 grid points"},
        {mft(true, 3, 3, 1), "invalid ICC profile: CLUT with fewer than 2 grid points"},
        {mft(false, 3, 3, 2), "ok"},
        // 65^4 * 1 entries: one grid point past the limit, reported before the missing data.
        {mft(false, 4, 1, 65, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2, 2, false), "invalid ICC profile: CLUT too large"},
        {mft(false, 15, 15, 255, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2, 2, false), "invalid ICC profile: CLUT too large"},
        {mft(false, 4, 1, 64, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2, 2, false), "ICC profile is truncated"},
        {head(mft(false, 3, 3, 2), 10), "ICC profile is truncated"},
        {head(mft(false, 3, 3, 2), 47), "ICC profile is truncated"},
        {head(mft(true, 3, 3, 2), 51), "ICC profile is truncated"},
        {head(mft(true, 3, 3, 2), 52 + 12 - 1), "ICC profile is truncated"},     // in the input tables
        {head(mft(true, 3, 3, 2), 52 + 12 + 48 - 1), "ICC profile is truncated"},  // in the CLUT
        {head(mft(true, 3, 3, 2), 52 + 12 + 48 + 12 - 1), "ICC profile is truncated"},
        {testing::curv_element({}), "unsupported ICC feature: LUT type curv"},
        {[] { auto t = mft(false, 3, 3, 2); t[3] = '3'; return t; }(), "unsupported ICC feature: LUT type mft3"},
        {{'m', 'f', 't'}, "ICC profile is truncated"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_error(c.tag), c.want) << c.want;
}

TEST(LutTagTest, Lut16AtTheClutLimit) {
    // 64^4 x 1 = 16,777,216 entries is accepted when the data is there.
    auto big = decode_lut_tag(mft(false, 4, 1, 64), true);
    ASSERT_TRUE(big) << big.error().message();
    const auto& clut = *std::get<stage::Clut>(big->stages[1]).table;
    EXPECT_EQ(clut.data().size(), kMaxClutEntries);
}

TEST(LutTagTest, Lut16MatrixOnlyForBToA) {
    const std::array<double, 9> near_id = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::array<double, 9> off = {1, 1.0 / 65536, 0, 0, 1, 0, 0, 0, 1};
    auto first_is_matrix = [](const LutTag& t) { return std::holds_alternative<stage::Matrix>(t.stages[0]); };

    auto a = decode_lut_tag(mft(true, 3, 3, 2, near_id), false);
    ASSERT_TRUE(a);
    EXPECT_FALSE(first_is_matrix(*a));
    EXPECT_EQ(a->stages.size(), 3u);
    EXPECT_EQ(a->kind, LutKind::Lut16);

    auto b = decode_lut_tag(mft(true, 3, 3, 2, off), false);
    ASSERT_TRUE(b);
    ASSERT_TRUE(first_is_matrix(*b));
    EXPECT_EQ(b->stages.size(), 4u);
    EXPECT_EQ(std::get<stage::Matrix>(b->stages[0]), std::get<stage::Matrix>(matrix_stage(off)));

    EXPECT_FALSE(first_is_matrix(*decode_lut_tag(mft(true, 3, 3, 2, off), true)));
    EXPECT_FALSE(first_is_matrix(*decode_lut_tag(mft(false, 4, 3, 2, off), false)));
    EXPECT_FALSE(first_is_matrix(*decode_lut_tag(mft(false, 1, 3, 2, off), false)));

    // Tables become sampled curves; the CLUT keeps the ICC order.
    auto c = decode_lut_tag(mft(false, 2, 1, 3), true);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, LutKind::Lut8);
    EXPECT_EQ(std::get<stage::Curves>(c->stages[0]).curves.size(), 2u);
    EXPECT_EQ(std::get<stage::Curves>(c->stages[0]).curves[0].kind, Curve::Kind(Curve::Sampled{[] {
                  std::vector<float> v(256);
                  for (int k = 0; k < 256; ++k) v[k] = static_cast<float>(k) / 255.0f;
                  return v;
              }()}));
    const auto& clut = *std::get<stage::Clut>(c->stages[1]).table;
    EXPECT_EQ(clut.grid(), (std::vector<std::size_t>{3, 3}));
    EXPECT_EQ(clut.data()[8], static_cast<float>(8 % 7 * 255 / 6) / 255.0f);
}

// An 'mAB '/'mBA ' header with the five offsets; elements appended by the caller.
std::vector<std::uint8_t> lutab_header(bool atob, unsigned i, unsigned o, std::array<std::uint32_t, 5> offsets) {
    std::vector<std::uint8_t> v;
    push_sig(v, atob ? "mAB " : "mBA ");
    push32(v, 0);
    v.push_back(static_cast<std::uint8_t>(i));
    v.push_back(static_cast<std::uint8_t>(o));
    push16(v, 0);
    for (auto x : offsets) push32(v, x);
    return v;
}

void append(std::vector<std::uint8_t>& v, const std::vector<std::uint8_t>& w) { v.insert(v.end(), w.begin(), w.end()); }

std::vector<std::uint8_t> identity_set(unsigned n) {
    std::vector<std::uint8_t> v;
    for (unsigned k = 0; k < n; ++k) append(v, testing::curv_element({}));
    return v;
}

std::vector<std::uint8_t> clut_element(std::vector<std::uint8_t> grid, std::uint8_t precision, std::size_t values) {
    std::vector<std::uint8_t> v(16, 0);
    std::copy(grid.begin(), grid.end(), v.begin());
    v.push_back(precision);
    v.insert(v.end(), 3, 0);
    v.insert(v.end(), values * precision, 0x80);
    while (v.size() % 4) v.push_back(0);
    return v;
}

TEST(LutTagTest, LutABChecks) {
    struct Case {
        std::vector<std::uint8_t> tag;
        bool atob;
        std::string want;
    };
    std::vector<Case> cases;
    auto ten = lutab_header(true, 3, 3, {0, 0, 0, 0, 0});
    ten.resize(10);
    cases.push_back({ten, true, "ICC profile is truncated"});
    auto zero_in = ten;
    zero_in[8] = 0;
    cases.push_back({zero_in, true, "invalid ICC profile: bad lutAB dimensions"});
    cases.push_back({lutab_header(true, 3, 16, {32, 0, 0, 0, 0}), true, "invalid ICC profile: bad lutAB dimensions"});
    cases.push_back({lutab_header(true, 3, 1, {32, 0, 0, 0, 0}), true,
                     "invalid ICC profile: lutAtoB without CLUT changes channel count"});
    cases.push_back({lutab_header(true, 3, 3, {32, 0, 0, 32, 0}), true,
                     "invalid ICC profile: lutAtoB with CLUT but no A curves"});
    cases.push_back({lutab_header(true, 3, 3, {0, 0, 0, 0, 0}), true, "invalid ICC profile: lutAtoB without B curves"});
    cases.push_back({lutab_header(false, 3, 3, {0, 0, 0, 0, 0}), false, "invalid ICC profile: lutBtoA without B curves"});
    {
        auto t = lutab_header(false, 3, 4, {32, 0, 0, 0, 0});
        append(t, identity_set(3));
        cases.push_back({t, false, "invalid ICC profile: lutBtoA without CLUT changes channel count"});
        t = lutab_header(false, 3, 4, {32, 0, 0, 68, 0});
        append(t, identity_set(3));
        cases.push_back({t, false, "invalid ICC profile: lutBtoA with CLUT but no A curves"});
    }
    {
        // Matrix present, M offset 0: the M curves are read from the tag start.
        auto t = lutab_header(true, 3, 3, {32, 68, 0, 0, 0});
        append(t, identity_set(3));
        t.resize(t.size() + 48, 0);
        cases.push_back({t, true, "unsupported ICC feature: curve type mAB "});
    }
    for (auto [grid, precision, want] :
         {std::tuple<std::vector<std::uint8_t>, std::uint8_t, std::string>{{2, 2, 2}, 3, "invalid ICC profile: CLUT precision 3"},
          {{2, 0, 2}, 2, "invalid ICC profile: zero grid points"},
          {{2, 1, 2}, 2, "invalid ICC profile: CLUT with fewer than 2 grid points"},
          {{255, 255, 255}, 3, "invalid ICC profile: CLUT too large"},
          {{2, 2, 2}, 1, "ok"},
          {{2, 2, 2}, 2, "ok"}}) {
        auto t = lutab_header(true, 3, 3, {0, 0, 0, 32, 0});
        const auto clut = clut_element(grid, precision, 24);
        put32(t, 28, static_cast<std::uint32_t>(32 + clut.size()));
        append(t, clut);
        append(t, identity_set(3));
        put32(t, 12, static_cast<std::uint32_t>(32 + clut.size()));   // B curves = the same identity set
        cases.push_back({t, true, want});
    }
    {
        // A and B curves at 32, the CLUT after them with one entry short.
        auto t = lutab_header(true, 3, 3, {32, 0, 0, 68, 32});
        append(t, identity_set(3));
        append(t, clut_element({2, 2, 2}, 2, 24));
        t.resize(68 + 20 + 2 * 24 - 2);
        cases.push_back({t, true, "ICC profile is truncated"});
    }
    for (const auto& c : cases) EXPECT_EQ(decode_error(c.tag, c.atob), c.want) << c.want;
}

TEST(LutTagTest, LutABStructure) {
    // No CLUT and i = o: a non-zero A offset is ignored; M and matrix, then B.
    auto t = lutab_header(true, 3, 3, {32, 68, 32, 0, 4});
    append(t, identity_set(3));
    for (double x : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.25, 0.0, 0.0}) push_s15(t, x);
    auto r = decode_lut_tag(t, true);
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(r->stages.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<stage::Curves>(r->stages[0]));
    EXPECT_EQ(std::get<stage::Matrix>(r->stages[1]).offsets, (std::vector<double>{0.25, 0, 0}));
    EXPECT_TRUE(std::holds_alternative<stage::Curves>(r->stages[2]));
    EXPECT_EQ(r->kind, LutKind::LutAB);

    // A 14-byte gamma curve is followed by the next element 16 bytes later.
    auto g = lutab_header(false, 3, 3, {32, 0, 0, 0, 0});
    for (std::uint16_t gamma : {256, 512, 768}) {
        append(g, testing::curv_element({gamma}));
        g.insert(g.end(), 2, 0);
    }
    auto gr = decode_lut_tag(g, false);
    ASSERT_TRUE(gr) << gr.error().message();
    EXPECT_EQ(std::get<stage::Curves>(gr->stages[0]).curves,
              (std::vector<Curve>{Curve::gamma(1.0), Curve::gamma(2.0), Curve::gamma(3.0)}));
}

TEST(LutTagTest, ParseLutTagLooksUpTheFirstEntry) {
    testing::IccBuilder b;
    b.space = sig("GRAY");
    LutTag one;
    one.in_channels = one.out_channels = 1;
    one.stages = {stage::Curves{{Curve::gamma(2.0)}}};
    LutTag other = one;
    other.stages = {stage::Curves{{Curve::gamma(3.0)}}};
    b.tag("B2A1", *encode_lutab(one, false)).tag("B2A1", *encode_lutab(other, false));
    const auto bytes = b.build();
    TagTable table;
    table.bytes = bytes;
    for (std::size_t j = 0; j < 2; ++j) {
        ByteReader r(bytes);
        table.entries.push_back({*r.u32(132 + 12 * j), *r.u32(136 + 12 * j), *r.u32(140 + 12 * j)});
    }
    auto got = parse_lut_tag(table, sig("B2A1"), false);
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(**got, one);
    auto none = parse_lut_tag(table, sig("B2A0"), false);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    table.entries[0].size = 1u << 20;
    EXPECT_EQ(parse_lut_tag(table, sig("B2A1"), false).error(), IccError::truncated());
}

TEST(LutTagTest, EncodersRefuseOtherShapes) {
    const Stage curves3 = stage::Curves{std::vector<Curve>(3, Curve::identity())};
    const Stage clut3 = stage::Clut(Clut({2, 2, 2}, 3, std::vector<float>(24, 0.5f)));
    const Stage uneven = stage::Clut(Clut({2, 3, 2}, 3, std::vector<float>(36, 0.5f)));
    const Stage m3 = matrix_stage({1, 0, 0, 0, 1, 0, 0, 0, 1});
    const Stage m23 = stage::Matrix{{1, 0, 0, 0, 1, 0}, {0, 0}, 2, 3};

    EXPECT_TRUE(encode_lut8_16(std::vector<Stage>{curves3, clut3, curves3}, true));
    EXPECT_TRUE(encode_lut8_16(std::vector<Stage>{m3, curves3, clut3, curves3}, false));
    for (const auto& stages : std::vector<std::vector<Stage>>{
             {curves3, clut3}, {curves3, uneven, curves3}, {m23, curves3, clut3, curves3}, {clut3, curves3, curves3},
             {stage::Curves{std::vector<Curve>(2, Curve::identity())}, clut3, curves3}}) {
        EXPECT_FALSE(encode_lut8_16(stages, true));
    }

    auto lut = [](std::vector<Stage> s) {
        LutTag t;
        t.in_channels = t.out_channels = 3;
        t.stages = std::move(s);
        return t;
    };
    EXPECT_TRUE(encode_lutab(lut({curves3}), true));
    EXPECT_TRUE(encode_lutab(lut({curves3, uneven, curves3, m3, curves3}), true));
    EXPECT_TRUE(encode_lutab(lut({curves3, m3, curves3, clut3, curves3}), false));
    EXPECT_FALSE(encode_lutab(lut({curves3, clut3}), true));            // nothing after the CLUT
    EXPECT_FALSE(encode_lutab(lut({curves3, m3}), true));
    EXPECT_FALSE(encode_lutab(lut({m3, curves3}), false));              // must start with B curves
    EXPECT_FALSE(encode_lutab(lut({curves3, clut3, curves3, m3}), false));
    EXPECT_FALSE(encode_lutab(lut({}), true));
}

TEST(LutTagTest, EncodedTablesMatchLcms) {
    // lut8, lut16 (with a BToA matrix and uneven table lengths) and lutAtoB,
    // read back by us and by lcms, evaluate alike.
    std::vector<float> clut4(3 * 3 * 3 * 3 * 3);
    for (std::size_t k = 0; k < clut4.size(); ++k) clut4[k] = static_cast<float>((k * 37) % 101) / 100.0f;
    std::vector<float> clut3(4 * 4 * 4 * 4);
    for (std::size_t k = 0; k < clut3.size(); ++k) clut3[k] = static_cast<float>((k * 53) % 97) / 96.0f;

    Profile p;
    p.profile_class = ProfileClass::Output;
    p.color_space = ColorSpace::Cmyk;
    p.pcs_is_lab = true;
    LutTag a0;
    a0.kind = LutKind::Lut16;
    a0.in_channels = 4;
    a0.out_channels = 3;
    a0.stages = {stage::Curves{{Curve::gamma(2.2), Curve::sampled({0, 0.2f, 1}), Curve::identity(),
                                Curve::parametric(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0, 0})}},
                 stage::Clut(Clut({3, 3, 3, 3}, 3, clut4)),
                 stage::Curves{{Curve::gamma(0.8), Curve::identity(), Curve::sampled({0.1f, 0.9f})}}};
    LutTag a1 = a0;
    a1.kind = LutKind::Lut8;
    LutTag a2 = a0;
    a2.kind = LutKind::LutAB;
    a2.stages.push_back(matrix_stage({0.9, 0.1, 0, 0, 1, 0, 0.05, 0, 0.95}));
    a2.stages.push_back(stage::Curves{{Curve::gamma(1.1), Curve::identity(), Curve::identity()}});
    std::swap(a2.stages[2], a2.stages[4]);
    LutTag b1;
    b1.kind = LutKind::Lut16;
    b1.in_channels = 3;
    b1.out_channels = 4;
    b1.stages = {matrix_stage({0.8, 0.1, 0.1, 0, 1, 0, 0, 0.2, 0.8}),
                 stage::Curves{{Curve::gamma(1.8), Curve::identity(), Curve::sampled({0, 0.25f, 0.6f, 1})}},
                 stage::Clut(Clut({4, 4, 4}, 4, clut3)),
                 stage::Curves{std::vector<Curve>(4, Curve::gamma(0.9))}};
    p.a_to_b = {a0, a1, a2};
    p.b_to_a[1] = b1;
    const auto bytes = write_icc_profile(p);
    auto back = Profile::parse(bytes);
    ASSERT_TRUE(back) << back.error().explain();
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(back->a_to_b[k]) << k;
    ASSERT_TRUE(back->b_to_a[1]);
    EXPECT_EQ(back->b_to_a[1]->stages.size(), 4u);
    testing::expect_lcms_agrees(*back, bytes, "encoded tables");
}

}  // namespace
}  // namespace lf::cms
