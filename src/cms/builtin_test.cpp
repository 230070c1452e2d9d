#include "cms/builtin.h"

#include <cmath>

#include <gtest/gtest.h>

#include "cms/lcms_test_util.h"
#include "core/panic.h"

namespace lf::cms {
namespace {

using BP = BuiltinProfile;

TEST(BuiltinTest, KeysAndDescriptions) {
    const std::pair<const char*, std::optional<BP>> cases[] = {
        {"sRGB", BP::Srgb},
        {"S-R-G-B", BP::Srgb},
        {"srgb iec61966-2.1", BP::Srgb},
        {"sRGB IEC61966-2.1", BP::Srgb},
        {"Display P3", BP::DisplayP3},
        {"p3", BP::DisplayP3},
        {"Adobe RGB (1998)", BP::AdobeRgbCompat},
        {"ProPhoto RGB", BP::ProphotoCompat},
        {"linear-srgb", BP::LinearSrgb},
        {"BT.2020", BP::Rec2020},
        {"gray-gamma-2.2", BP::GrayGamma22},
        {"Gray Gamma 2.2 (Kivalo)", BP::GrayGamma22},   // through the description
        {"GRAY GAMMA 2.2 (KIVALO)", BP::GrayGamma22},
        {"gray", BP::GrayGamma22},
        {"sgray", BP::SGray},
        {"CIELab", BP::LabD50},
        {"CMYK", BP::CoatedCmyk},
        {"coated-cmyk", BP::CoatedCmyk},
        {"", std::nullopt},
        {"cmyk2", std::nullopt},
        {"LumenForge Coated CMYK (synthetic, 300% TAC, medium GCR)", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(builtin_profile_from_key(text), want) << text;
    for (std::size_t k = 0; k < kBuiltinProfileCount; ++k) {
        const auto kind = static_cast<BP>(k);
        EXPECT_EQ(builtin_profile_from_key(builtin_key(kind)), kind);
        EXPECT_EQ(builtin_profile_from_key(builtin_description(kind)), kind);
    }
    EXPECT_EQ(Profile::builtin("no such profile"), nullptr);
    EXPECT_EQ(Profile::builtin("srgb"), Profile::builtin(BP::Srgb));
}

std::array<std::int32_t, 9> numerators(const Matrix3& m) {
    std::array<std::int32_t, 9> n{};
    for (int k = 0; k < 9; ++k) n[k] = to_s15fixed16(m[k]);
    return n;
}

TEST(BuiltinTest, RgbColorants) {
    const auto& srgb = *Profile::builtin(BP::Srgb);
    EXPECT_EQ(numerators(*srgb.colorant_matrix),
              (std::array<std::int32_t, 9>{28576, 25239, 9375, 14581, 46983, 3972, 912, 6361, 46788}));
    const auto& pro = *Profile::builtin(BP::ProphotoCompat);
    EXPECT_EQ(numerators(*pro.colorant_matrix),
              (std::array<std::int32_t, 9>{52276, 8860, 2054, 18877, 46653, 6, 0, 0, 54061}));
    EXPECT_FALSE(pro.chad);

    for (BP kind : {BP::Srgb, BP::DisplayP3, BP::AdobeRgbCompat, BP::ProphotoCompat, BP::LinearSrgb, BP::Rec2020}) {
        const auto& p = *Profile::builtin(kind);
        SCOPED_TRACE(p.description);
        const Matrix3& m = *p.colorant_matrix;
        for (int r = 0; r < 3; ++r) EXPECT_EQ(m[r * 3] + m[r * 3 + 1] + m[r * 3 + 2], kD50Fixed[r]);
        if (kind != BP::ProphotoCompat) {
            EXPECT_EQ(p.chad, srgb.chad);
        }
        EXPECT_EQ(p.white_point, kD50Fixed);
        EXPECT_EQ(p.copyright, kBuiltinCopyright);
        EXPECT_EQ(p.profile_class, ProfileClass::Display);
        EXPECT_FALSE(p.black_point);
        // The stored bytes are the writer's output for the fields.
        EXPECT_EQ(*p.icc_bytes(), write_icc_profile(p));
    }
    EXPECT_EQ((*Profile::builtin(BP::AdobeRgbCompat)->rgb_trc)[0], Curve::gamma(2.19921875));

    // A white within 0.001 of D50 in X and Z is D50: no adaptation.
    const auto near = rgb_from_primaries("near", {{{0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06}}}, {0.9649, 0.9, 0.8241},
                                         Curve::identity());
    EXPECT_FALSE(near.chad);
    EXPECT_THROW(rgb_from_primaries("bad", {{{0.3, 0.3}, {0.3, 0.3}, {0.2, 0.2}}}, kD50, Curve::identity()), Panic);
}

TEST(BuiltinTest, ColorantsAgreeWithLcms) {
    // lcms builds matrix/TRC profiles from chromaticities with Bradford
    // adaptation too; the colorants must agree to the last bits of s15Fixed16.
    struct Case {
        BP kind;
        cmsCIExyYTRIPLE primaries;
    };
    const Case cases[] = {
        {BP::Srgb, {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}},
        {BP::DisplayP3, {{0.68, 0.32, 1}, {0.265, 0.69, 1}, {0.15, 0.06, 1}}},
        {BP::Rec2020, {{0.708, 0.292, 1}, {0.17, 0.797, 1}, {0.131, 0.046, 1}}},
    };
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsToneCurve* lin = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {lin, lin, lin};
    for (const auto& c : cases) {
        cmsHPROFILE h = cmsCreateRGBProfile(&d65, &c.primaries, curves);
        ASSERT_TRUE(h);
        const auto bytes = testing::lcms_save(h);
        cmsCloseProfile(h);
        auto theirs = Profile::parse(bytes);
        ASSERT_TRUE(theirs);
        const auto& ours = *Profile::builtin(c.kind);
        for (int k = 0; k < 9; ++k) {
            EXPECT_NEAR((*ours.colorant_matrix)[k], (*theirs->colorant_matrix)[k], 3.0 / 65536) << ours.description;
            EXPECT_NEAR((*ours.chad)[k], (*theirs->chad)[k], 2.0 / 65536) << ours.description;
        }
    }
    cmsFreeToneCurve(lin);
}

TEST(BuiltinTest, GrayLabAndSpaces) {
    const auto& sgray = *Profile::builtin(BP::SGray);
    EXPECT_EQ(sgray.color_space, ColorSpace::Gray);
    EXPECT_EQ(sgray.gray_trc, srgb_curve());
    const auto rgb = sgray.gray_as_rgb();
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->description, "sGray (sRGB tone curve, Kivalo) (as RGB)");
    EXPECT_EQ(rgb->color_space, ColorSpace::Rgb);
    EXPECT_EQ(rgb->rgb_trc, (std::array<Curve, 3>{srgb_curve(), srgb_curve(), srgb_curve()}));
    EXPECT_FALSE(rgb->gray_trc);
    EXPECT_FALSE(rgb->has_stored_icc_bytes());
    EXPECT_EQ((*rgb->colorant_matrix)[4], 1.0 / 3.0);
    EXPECT_FALSE(Profile::builtin(BP::Srgb)->gray_as_rgb());
    Profile lab_gray = sgray;
    lab_gray.pcs_is_lab = true;
    EXPECT_FALSE(lab_gray.gray_as_rgb());

    const auto& lab = *Profile::builtin(BP::LabD50);
    EXPECT_EQ(lab.profile_class, ProfileClass::ColorSpace);
    ASSERT_TRUE(lab.a_to_b[0] && lab.b_to_a[0]);
    EXPECT_FALSE(lab.a_to_b[1] || lab.a_to_b[2] || lab.b_to_a[1] || lab.b_to_a[2]);
    EXPECT_EQ(lab.a_to_b[0]->kind, LutKind::LutAB);
    EXPECT_EQ(lab.a_to_b[0]->stages, std::vector<Stage>{stage::Curves{std::vector<Curve>(3, Curve::identity())}});

    EXPECT_EQ(Profile::builtin_for_color_space(ColorSpace::Rgb), Profile::builtin(BP::Srgb));
    EXPECT_EQ(Profile::builtin_for_color_space(ColorSpace::Gray), Profile::builtin(BP::SGray));
    EXPECT_EQ(Profile::builtin_for_color_space(ColorSpace::Lab), Profile::builtin(BP::LabD50));
    EXPECT_EQ(Profile::builtin_for_color_space(ColorSpace::Xyz), nullptr);
    EXPECT_EQ(Profile::builtin_for_color_space(ColorSpace::color(5)), nullptr);

    EXPECT_EQ(kBuiltinCopyright.size(), 76u);
    EXPECT_NE(kBuiltinCopyright.find("lumenforge-cms"), std::string_view::npos);
    EXPECT_NE(kBuiltinCopyright.find("CC0 1.0"), std::string_view::npos);
}

TEST(BuiltinTest, LcmsReadsEveryBuiltin) {
    for (std::size_t k = 0; k < kBuiltinProfileCount; ++k) {
        const auto& p = *Profile::builtin(static_cast<BP>(k));
        testing::expect_lcms_agrees(p, *p.icc_bytes(), p.description);
        // Reading the bytes back and writing again gives the same bytes (the
        // fields themselves come back quantised to the ICC encodings).
        auto back = Profile::parse(*p.icc_bytes());
        ASSERT_TRUE(back) << back.error().explain();
        EXPECT_EQ(write_icc_profile(*back), *p.icc_bytes()) << p.description;
    }
}

TEST(BuiltinTest, SrgbTransformsLikeLcmsSrgb) {
    // Our sRGB bytes and lcms's own sRGB profile give the same Lab colours.
    const auto& ours = *Profile::builtin(BP::Srgb);
    auto mine = testing::lcms_open(*ours.icc_bytes());
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM a = cmsCreateTransform(mine.get(), TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHTRANSFORM b = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_TRUE(a && b);
    for (double r : {0.0, 0.2, 0.5, 1.0}) {
        for (double g : {0.0, 0.7, 1.0}) {
            for (double bl : {0.0, 0.4, 1.0}) {
                const double in[3] = {r, g, bl};
                double la[3], lb[3];
                cmsDoTransform(a, in, la, 1);
                cmsDoTransform(b, in, lb, 1);
                EXPECT_LT(std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]), 0.05) << r << " " << g << " " << bl;
            }
        }
    }
    cmsDeleteTransform(a);
    cmsDeleteTransform(b);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
}

}  // namespace
}  // namespace lf::cms
