#include "cms/synth.h"

#include <cmath>
#include <map>
#include <numbers>

#include <gtest/gtest.h>

#include "cms/builtin.h"
#include "cms/coated_cmyk_embedded.h"
#include "cms/lcms_test_util.h"
#include "core/parallel.h"

namespace lf::cms {
namespace {

const InkModel& model() {
    static const InkModel m(CmykSynthConfig{}.dot_gain);
    return m;
}

const Clut& table(const LutTag& t) { return *std::get<stage::Clut>(t.stages[1]).table; }

TEST(InkModelTest, PaperBlackAndBoundary) {
    const Lab paper = model().lab(0, 0, 0, 0);
    EXPECT_NEAR(paper[0], 100.0, 1e-9);
    EXPECT_NEAR(paper[1], 0.0, 1e-9);
    EXPECT_NEAR(paper[2], 0.0, 1e-9);
    const Lab black = model().lab(0, 0, 0, 1);
    EXPECT_NEAR(black[0], 17.44, 0.005);
    EXPECT_NEAR(black[1], 0.0, 0.005);
    EXPECT_NEAR(black[2], 0.60, 0.005);
    // Ink amounts are clamped.
    EXPECT_EQ(model().lab(-1, 2, 0.5, 0), model().lab(0, 1, 0.5, 0));

    const auto boundary = GamutBoundary::compute(model(), 3.0);
    EXPECT_NEAR(boundary.darkest_l, 6.09, 0.005);
    ASSERT_EQ(boundary.max_chroma.size(), 41u * 72u);
    // Bins wrap round in hue.
    EXPECT_NEAR(boundary.chroma_at(50, 0.0), boundary.chroma_at(50, 2 * std::numbers::pi), 1e-9);
    EXPECT_GE(boundary.chroma_at(0, 1.0), 0.001);
}

TEST(InkModelTest, LimitInk) {
    EXPECT_EQ(limit_ink({0.5, 0.5, 0.5}, 3.0), (Cmy{0.5, 0.5, 0.5}));
    EXPECT_EQ(limit_ink({1.5, -0.2, 0.5}, 3.0), (Cmy{1.0, 0.0, 0.5}));
    // The excess is shared by the inks above 0.
    const Cmy two = limit_ink({1.0, 1.0, 0.0}, 1.0);
    EXPECT_DOUBLE_EQ(two[0], 0.5);
    EXPECT_DOUBLE_EQ(two[1], 0.5);
    EXPECT_EQ(two[2], 0.0);
    // A later round re-clamps what went negative.
    const Cmy uneven = limit_ink({1.0, 0.1, 0.0}, 0.3);
    EXPECT_LE(uneven[0] + uneven[1] + uneven[2], 0.3 + 1e-12);
    EXPECT_GE(uneven[1], 0.0);
}

TEST(SolverTest, FindsPrintableColoursAndAppliesGcr) {
    const CmykSynthConfig config;
    // A colour printed with known inks comes back (as a colour).
    const Lab target = model().lab(0.2, 0.6, 0.1, 0.0);
    const Cmy starts[] = {{0.3, 0.3, 0.3}};
    const auto s = solve_cmy(model(), target, 0.0, 3.0, starts);
    EXPECT_LT(s.delta_e, 1e-3);
    const Lab got = model().lab(s.cmy[0], s.cmy[1], s.cmy[2], 0.0);
    EXPECT_LT(std::hypot(got[0] - target[0], got[1] - target[1], got[2] - target[2]), 1e-3);

    // Grey component at most 0.2: no black. A dark neutral: black, but never above 0.95.
    const auto light = lab_to_cmyk(model(), config, model().lab(0.1, 0.1, 0.1, 0), std::nullopt);
    EXPECT_EQ(light.cmyk[3], 0.0);
    const auto dark = lab_to_cmyk(model(), config, {30, 0, 0}, std::nullopt);
    EXPECT_GT(dark.cmyk[3], 0.3);
    EXPECT_LE(dark.cmyk[3], 0.95);
    EXPECT_LT(dark.delta_e, 0.01);
    EXPECT_LE(dark.cmyk[0] + dark.cmyk[1] + dark.cmyk[2], 3.0 - dark.cmyk[3] + 1e-9);
}

TEST(CoatedCmykTest, TablesAndLayout) {
    const auto& p = *Profile::builtin(BuiltinProfile::CoatedCmyk);
    EXPECT_EQ(p.description, "Kivalo Coated CMYK (synthetic, 300% TAC, medium GCR)");
    EXPECT_EQ(p.copyright, kBuiltinCopyright);
    EXPECT_EQ(p.profile_class, ProfileClass::Output);
    EXPECT_EQ(p.color_space, ColorSpace::Cmyk);
    EXPECT_TRUE(p.pcs_is_lab);
    EXPECT_EQ(to_s15fixed16(p.white_point[0]), 55366);
    EXPECT_EQ(to_s15fixed16(p.white_point[1]), 57422);
    EXPECT_EQ(to_s15fixed16(p.white_point[2]), 48868);
    ASSERT_TRUE(p.a_to_b[0] && p.b_to_a[0] && p.b_to_a[1]);
    EXPECT_EQ(p.a_to_b[1], p.a_to_b[0]);
    EXPECT_EQ(p.a_to_b[2], p.a_to_b[0]);
    EXPECT_EQ(p.b_to_a[2], p.b_to_a[0]);
    EXPECT_NE(p.b_to_a[1], p.b_to_a[0]);
    EXPECT_EQ(p.a_to_b[0]->kind, LutKind::Lut16);

    const Clut& atob = table(*p.a_to_b[0]);
    EXPECT_EQ(atob.grid(), (std::vector<std::size_t>{11, 11, 11, 11}));
    EXPECT_FLOAT_EQ(atob.data()[0], 65280.0f / 65535.0f);
    EXPECT_FLOAT_EQ(atob.data()[1], 0.5000076f);
    EXPECT_FLOAT_EQ(atob.data()[2], 0.5000076f);

    const Clut& perc = table(*p.b_to_a[0]);
    const Clut& colo = table(*p.b_to_a[1]);
    EXPECT_EQ(colo.grid(), (std::vector<std::size_t>{21, 21, 21}));
    auto node = [](const Clut& t, std::size_t l, std::size_t a, std::size_t b) {
        const std::size_t at = ((l * 21 + a) * 21 + b) * 4;
        return std::array<float, 4>{t.data()[at], t.data()[at + 1], t.data()[at + 2], t.data()[at + 3]};
    };
    // The top node is paper white: no ink, to the precision of the 16-bit
    // table (its a* and b* are -0.002, not 0, so a trace of ink may remain).
    for (const Clut* t : {&perc, &colo}) {
        const auto white = node(*t, 20, 10, 10);
        for (float v : white) EXPECT_LE(to_u16_sample(v), 1);
    }
    const auto cb = node(colo, 0, 10, 10), pb = node(perc, 0, 10, 10);
    const float want_c[4] = {0.780f, 0.801f, 0.480f, 0.939f}, want_p[4] = {0.785f, 0.686f, 0.596f, 0.934f};
    for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(cb[j], want_c[j], 0.002f) << j;
        EXPECT_NEAR(pb[j], want_p[j], 0.002f) << j;
    }
    // Every node respects the ink limit and the black limit (as stored in
    // 16 bits: each ink within half a step of its computed value).
    const float step = 0.5f / 65535.0f;
    for (const Clut* t : {&perc, &colo}) {
        for (std::size_t i = 0; i < t->data().size(); i += 4) {
            const float* n = t->data().data() + i;
            ASSERT_LE(n[3], 0.95f + step + 1e-6f);
            ASSERT_LE(n[0] + n[1] + n[2] + n[3], 3.0f + 4 * step + 1e-5f) << i;
        }
    }

    // Nine tags: A2B0..2 share one lut16, B2A0/B2A2 share one, B2A1 its own.
    const auto& bytes = *p.icc_bytes();
    EXPECT_EQ(bytes.size(), 236836u);   // the description is 4 characters shorter than the carried profile's
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
               (std::uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
    };
    ASSERT_EQ(be32(128), 9u);
    std::map<std::uint32_t, std::uint32_t> offset;
    for (std::uint32_t j = 0; j < 9; ++j) offset[be32(132 + 12 * j)] = be32(136 + 12 * j);
    EXPECT_EQ(offset[sig("A2B0")], offset[sig("A2B1")]);
    EXPECT_EQ(offset[sig("A2B0")], offset[sig("A2B2")]);
    EXPECT_EQ(offset[sig("B2A0")], offset[sig("B2A2")]);
    EXPECT_NE(offset[sig("B2A0")], offset[sig("B2A1")]);
}

TEST(CoatedCmykTest, SameBytesWhateverTheThreadCount) {
    const auto& shared = *Profile::builtin(BuiltinProfile::CoatedCmyk);
    Profile one, many;
    core::with_thread_count(1, [&] { one = synthesize_cmyk_profile(CmykSynthConfig{}); });
    core::with_thread_count(16, [&] { many = synthesize_cmyk_profile(CmykSynthConfig{}); });
    EXPECT_EQ(*one.icc_bytes(), *many.icc_bytes());
    EXPECT_EQ(*one.icc_bytes(), *shared.icc_bytes());
    EXPECT_EQ(one.fingerprint(), shared.fingerprint());
}

// The profile compiled in at build time is exactly what the synthesiser makes
// now, and the built-in profile is read from it.
TEST(CoatedCmykTest, EmbeddedBytesAreTheSynthesisersBytes) {
    const auto embedded = embedded_coated_cmyk();
    ASSERT_FALSE(embedded.empty());
    const Profile made = synthesize_cmyk_profile(CmykSynthConfig{});
    const auto& made_bytes = *made.icc_bytes();
    EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), made_bytes.begin(), made_bytes.end()));
    // The built-in profile is those bytes as read: the same tables a saved
    // document's profile gives when it is opened again.
    const auto& shared = *Profile::builtin(BuiltinProfile::CoatedCmyk);
    const Profile read = *Profile::parse(made_bytes);
    EXPECT_EQ(shared.a_to_b, read.a_to_b);
    EXPECT_EQ(shared.b_to_a, read.b_to_a);
    EXPECT_EQ(shared.white_point, made.white_point);
    EXPECT_EQ(shared.description, made.description);
    EXPECT_EQ(*shared.icc_bytes(), made_bytes);
}

TEST(CoatedCmykTest, LcmsRoundTripsInGamutColours) {
    // Through an independent engine: Lab -> our CMYK (BToA1) -> Lab (AToB1).
    const auto& p = *Profile::builtin(BuiltinProfile::CoatedCmyk);
    auto cmyk = testing::lcms_open(*p.icc_bytes());
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM to = cmsCreateTransform(lab, TYPE_Lab_DBL, cmyk.get(), TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHTRANSFORM from = cmsCreateTransform(cmyk.get(), TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_TRUE(to && from);
    for (const auto& ink : std::vector<std::array<double, 4>>{
             {0, 0, 0, 0}, {0.2, 0.6, 0.1, 0}, {0.5, 0.4, 0.4, 0.1}, {0.1, 0.05, 0.5, 0}, {0.7, 0.2, 0.1, 0.2}}) {
        const Lab want = model().lab(ink[0], ink[1], ink[2], ink[3]);
        double device[4], back[3];
        cmsDoTransform(to, want.data(), device, 1);
        cmsDoTransform(from, device, back, 1);
        EXPECT_LT(std::hypot(back[0] - want[0], back[1] - want[1], back[2] - want[2]), 1.5)
            << want[0] << " " << want[1] << " " << want[2];
        // And lcms's reading of the AToB table agrees with the model itself.
        double direct[4] = {ink[0] * 100, ink[1] * 100, ink[2] * 100, ink[3] * 100}, lab_direct[3];
        cmsDoTransform(from, direct, lab_direct, 1);
        EXPECT_LT(std::hypot(lab_direct[0] - want[0], lab_direct[1] - want[1], lab_direct[2] - want[2]), 1.0);
    }
    cmsDeleteTransform(to);
    cmsDeleteTransform(from);
    cmsCloseProfile(lab);
}

}  // namespace
}  // namespace lf::cms
