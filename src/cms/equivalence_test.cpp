#include <gtest/gtest.h>

#include "cms/builtin.h"
#include "cms/lcms_test_util.h"
#include "cms/profile.h"

namespace lf::cms {
namespace {

TEST(EquivalenceTest, SameBytesOrSameColours) {
    const Profile& srgb = *Profile::builtin(BuiltinProfile::Srgb);
    EXPECT_TRUE(srgb.matches(srgb));
    EXPECT_TRUE(srgb.matches(Profile(srgb)));

    // lcms's own sRGB profile: other bytes, the same colours.
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    auto lcms_srgb = Profile::parse(testing::lcms_save(h));
    cmsCloseProfile(h);
    ASSERT_TRUE(lcms_srgb);
    EXPECT_NE(lcms_srgb->fingerprint(), srgb.fingerprint());
    EXPECT_TRUE(srgb.matches(*lcms_srgb));
    EXPECT_TRUE(lcms_srgb->matches(srgb));

    EXPECT_FALSE(srgb.matches(*Profile::builtin(BuiltinProfile::DisplayP3)));
    EXPECT_FALSE(srgb.matches(*Profile::builtin(BuiltinProfile::LinearSrgb)));
    EXPECT_FALSE(srgb.matches(*Profile::builtin(BuiltinProfile::SGray)));   // other colour space

    // A small change of the tone curve stays within half a unit; a larger one does not.
    auto with_gamma = [&](double g) {
        Profile p = srgb;
        p.clear_icc_bytes();
        p.description = "changed";
        auto params = std::get<Curve::Parametric>((*p.rgb_trc)[0].kind).params;
        params[0] = g;
        p.rgb_trc = std::array<Curve, 3>{Curve::parametric(3, params), Curve::parametric(3, params),
                                         Curve::parametric(3, params)};
        return p.refresh_icc_bytes();
    };
    EXPECT_TRUE(srgb.matches(with_gamma(2.401)));
    EXPECT_FALSE(srgb.matches(with_gamma(2.45)));
}

TEST(EquivalenceTest, CmykAndUnbuildableProfiles) {
    const Profile& cmyk = *Profile::builtin(BuiltinProfile::CoatedCmyk);
    Profile renamed = cmyk;
    renamed.description = "Same tables, other name";
    renamed = std::move(renamed).refresh_icc_bytes();
    EXPECT_NE(renamed.fingerprint(), cmyk.fingerprint());
    EXPECT_TRUE(cmyk.matches(renamed));

    // No transform can be built from a CMYK profile without tables: only the
    // same bytes match.
    Profile bare;
    bare.profile_class = ProfileClass::Output;
    bare.color_space = ColorSpace::Cmyk;
    bare.pcs_is_lab = true;
    bare = std::move(bare).refresh_icc_bytes();
    EXPECT_TRUE(bare.matches(Profile(bare)));
    Profile bare2 = bare;
    bare2.description = "other";
    bare2 = std::move(bare2).refresh_icc_bytes();
    EXPECT_FALSE(bare.matches(bare2));
    EXPECT_FALSE(bare.matches(cmyk));

    // More than four channels never match unless the bytes are the same.
    Profile five;
    five.color_space = ColorSpace::color(5);
    five = std::move(five).refresh_icc_bytes();
    Profile five2 = five;
    five2.description = "5";
    five2 = std::move(five2).refresh_icc_bytes();
    EXPECT_TRUE(five.matches(five));
    EXPECT_FALSE(five.matches(five2));
}

}  // namespace
}  // namespace lf::cms
