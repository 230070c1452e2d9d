#include "cms/gamut.h"

#include <gtest/gtest.h>

#include "cms/builtin.h"
#include "cms/lcms_peer.h"
#include "core/panic.h"
#include "core/parallel.h"

namespace lf::cms {
namespace {

const Profile& builtin(const char* key) { return *Profile::builtin(key); }

GamutCheck check(const Profile& s, const Profile& d) {
    auto g = GamutCheck::create(s, d, 4.0f);
    if (!g) throw std::runtime_error(g.error().message());
    return std::move(*g);
}

// The distance against LittleCMS: the colour's Lab and the Lab of its
// clipped round trip through the printer profile, both by LittleCMS.
TEST(GamutCheck, SrgbAgainstCoatedCmykMatchesLittleCms) {
    const GamutCheck g = check(builtin("srgb"), builtin("coated-cmyk"));
    ASSERT_TRUE(g.deviation_table());
    EXPECT_EQ(g.deviation_table()->grid(), (std::vector<std::size_t>{33, 33, 33}));
    EXPECT_EQ(g.threshold(), 4.0f);

    cmsHPROFILE s = peer::open(builtin("srgb")), c = peer::open(builtin("coated-cmyk"));
    cmsHPROFILE l = cmsCreateLab4Profile(nullptr);
    const cmsUInt32Number f = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE;
    cmsHTRANSFORM to_lab = cmsCreateTransform(s, TYPE_RGB_FLT, l, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, f);
    cmsHTRANSFORM to_cmyk = cmsCreateTransform(s, TYPE_RGB_FLT, c, TYPE_CMYK_FLT, INTENT_RELATIVE_COLORIMETRIC, f);
    cmsHTRANSFORM back = cmsCreateTransform(c, TYPE_CMYK_FLT, l, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, f);
    double worst = 0;
    int agree = 0, total = 0;
    for (int r = 0; r <= 32; r += 4) {
        for (int gg = 0; gg <= 32; gg += 4) {
            for (int b = 0; b <= 32; b += 4) {
                const float rgb[3] = {r / 32.0f, gg / 32.0f, b / 32.0f};
                cmsCIELab a, z;
                float cmyk[4];
                cmsDoTransform(to_lab, rgb, &a, 1);
                cmsDoTransform(to_cmyk, rgb, cmyk, 1);
                for (float& v : cmyk) v = std::clamp(v, 0.0f, 100.0f);
                cmsDoTransform(back, cmyk, &z, 1);
                const double want = peer::delta_e(a, z);
                const double got = g.deviation(rgb);  // a grid node: no interpolation
                worst = std::max(worst, std::fabs(got - want));
                agree += (got > 4) == (want > 4);
                ++total;
            }
        }
    }
    // LittleCMS interpolates the Lab-indexed separation trilinearly, so the
    // round trips differ a little in dark, ink-limited colours.
    std::printf("gamut check sRGB vs coated CMYK: max |ours - lcms| %.3f dE, same verdict at threshold 4 for %d of %d\n",
                worst, agree, total);
    EXPECT_LT(worst, 3.0);
    EXPECT_GE(agree, total * 97 / 100);
    for (auto t : {to_lab, to_cmyk, back}) cmsDeleteTransform(t);
    for (auto h : {s, c, l}) cmsCloseProfile(h);

    // Inside the gamut the distance is near 0; saturated green is far out.
    const float grey[3] = {0.5f, 0.5f, 0.5f}, green[3] = {0, 1, 0};
    EXPECT_LT(g.deviation(grey), 1.0f);
    EXPECT_GT(g.deviation(green), 20.0f);
    // The table clamps its inputs.
    const float below[3] = {-0.5f, 0.5f, 0.5f}, edge[3] = {0.0f, 0.5f, 0.5f};
    EXPECT_EQ(g.deviation(below), g.deviation(edge));
}

TEST(GamutCheck, TablesBySourceSpace) {
    // An RGB matrix/TRC profile against itself: no distance.
    const GamutCheck self = check(builtin("display-p3"), builtin("display-p3"));
    for (float v : {0.0f, 0.3f, 1.0f}) {
        const float c[3] = {v, 1.0f - v, 0.5f};
        EXPECT_LT(self.deviation(c), 0.05f);
    }
    const GamutCheck gray = check(builtin("sgray"), builtin("coated-cmyk"));
    EXPECT_EQ(gray.table_inputs(), 1u);
    EXPECT_EQ(gray.deviation_table()->grid(), std::vector<std::size_t>{256});
    const GamutCheck cmyk = check(builtin("coated-cmyk"), builtin("srgb"));
    EXPECT_EQ(cmyk.deviation_table()->grid(), (std::vector<std::size_t>{17, 17, 17, 17}));
    // Coated CMYK paper and black are inside sRGB.
    const float paper[4] = {0, 0, 0, 0};
    EXPECT_LT(cmyk.deviation(paper), 1.0f);

    // A five-channel source has no table: evaluated as given, unclamped.
    Profile five;
    five.profile_class = ProfileClass::Output;
    five.color_space = ColorSpace::color(5);
    five.pcs_is_lab = true;
    std::vector<float> lab(32 * 3);
    for (std::size_t i = 0; i < 32; ++i) {
        lab[i * 3] = static_cast<float>(i) / 31.0f;  // L follows the node number
        lab[i * 3 + 1] = 0.5f + 0.49f * static_cast<float>(i & 1);  // the last input pushes a* and b*
        lab[i * 3 + 2] = 0.5f + 0.49f * static_cast<float>(i & 1);  // far out of sRGB
    }
    five.a_to_b[0] = LutTag{{stage::Clut(Clut({2, 2, 2, 2, 2}, 3, lab))}, 5, 3, LutKind::LutAB};
    const GamutCheck g5 = check(five, builtin("srgb"));
    EXPECT_FALSE(g5.deviation_table());
    const float inside[5] = {0.5f, 0.5f, 0.5f, 0.5f, 0.0f}, outside[5] = {0.5f, 0.5f, 0.5f, 0.5f, 1.0f};
    EXPECT_GT(g5.deviation(outside), g5.deviation(inside));
    const float neg[5] = {0.5f, 0.5f, 0.5f, 0.5f, -0.5f}, zero[5] = {0.5f, 0.5f, 0.5f, 0.5f, 0.0f};
    EXPECT_EQ(g5.deviation(neg), g5.deviation(zero));  // the CLUT itself clamps
}

TEST(GamutCheck, TableDoesNotDependOnThreads) {
    std::optional<Clut> one, many;
    core::with_thread_count(1, [&] { one = check(builtin("srgb"), builtin("coated-cmyk")).deviation_table(); });
    core::with_thread_count(8, [&] { many = check(builtin("srgb"), builtin("coated-cmyk")).deviation_table(); });
    EXPECT_EQ(*one, *many);
}

TEST(GamutCheck, ErrorsOfEitherLeg) {
    Profile no_trc = builtin("srgb");
    no_trc.rgb_trc.reset();
    auto r = GamutCheck::create(builtin("srgb"), no_trc, 4);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unsupported ICC feature: RGB profile without matrix/TRC or BToA tags");
    r = GamutCheck::create(no_trc, builtin("srgb"), 4);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unsupported ICC feature: RGB profile without matrix/TRC or AToB tags");
}

}  // namespace
}  // namespace lf::cms
