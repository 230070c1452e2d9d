// The ICC side of the CMYK conversions: the default transforms between the
// built-in coated CMYK and sRGB profiles, and the transforms (or the reason
// for their absence) of a document's own CMYK profile.

#include <gtest/gtest.h>

#include "cms/builtin.h"
#include "cms/lcms_peer.h"
#include "cms/transform.h"
#include "color/cmyk_transforms.h"
#include "color/convert.h"
#include "core/parallel.h"

namespace lf::color {
namespace {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
Bytes share(std::vector<std::uint8_t> b) { return std::make_shared<const std::vector<std::uint8_t>>(std::move(b)); }

TEST(CmykIcc, DefaultTransformsAreTheBuiltInProfiles) {
    ASSERT_TRUE(default_cmyk_to_srgb_transform());
    ASSERT_TRUE(default_srgb_to_cmyk_transform());
    // Paper is white and white takes no ink, exactly.
    EXPECT_EQ(cmyk_to_srgb({0, 0, 0, 0}), (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(srgb_to_cmyk({1, 1, 1}), (std::array<float, 4>{0, 0, 0, 0}));

    // Both are the fast single-pixel evaluation of the 0x10101 transforms
    // (their accuracy against LittleCMS is tested with the transforms).
    const auto& coated = *cms::Profile::builtin(cms::BuiltinProfile::CoatedCmyk);
    const auto& srgb = *cms::Profile::builtin(cms::BuiltinProfile::Srgb);
    const auto back = *cms::ColorTransform::create(coated, srgb, cms::kDefaultTransformFlags);
    const float ink[4] = {0.0f, 0.6f, 0.9f, 0.1f};
    float rgb_want[3];
    back.eval_pixel(ink, rgb_want);
    EXPECT_EQ(cmyk_to_srgb({0.0f, 0.6f, 0.9f, 0.1f}), (std::array<float, 3>{rgb_want[0], rgb_want[1], rgb_want[2]}));
    const auto direct = *cms::ColorTransform::create(srgb, coated, cms::kDefaultTransformFlags);
    const float rgb[3] = {0.8f, 0.4f, 0.1f};
    float want[4];
    direct.eval_pixel(rgb, want);
    EXPECT_EQ(srgb_to_cmyk({0.8f, 0.4f, 0.1f}), (std::array<float, 4>{want[0], want[1], want[2], want[3]}));
}

TEST(CmykIcc, DocumentProfileTransformsOrTheReason) {
    // A CMYK printer profile of its own: transforms, fingerprint, no failure.
    const Bytes own = share(cms::peer::synthetic_cmyk());
    const CmykProfileTransforms got = cmyk_profile_transforms(own);
    ASSERT_TRUE(got.transforms);
    EXPECT_TRUE(got.failure.empty());
    const auto parsed = *cms::Profile::parse(*own);
    EXPECT_EQ(got.transforms->fingerprint, parsed.fingerprint());
    EXPECT_EQ(cmyk_transforms_for_profile(own), got.transforms);  // one entry per buffer
    // Installed, it converts through the document's profile; sRGB input is clamped.
    const auto to = *cms::ColorTransform::create(parsed, *cms::Profile::builtin(cms::BuiltinProfile::Srgb));
    const auto from = *cms::ColorTransform::create(*cms::Profile::builtin(cms::BuiltinProfile::Srgb), parsed);
    with_thread_cmyk_transform(got.transforms, [&] {
        const float ink[4] = {0.1f, 0.7f, 0.2f, 0.3f};
        float rgb[3];
        to.eval_pixel(ink, rgb);
        EXPECT_EQ(cmyk_to_srgb({0.1f, 0.7f, 0.2f, 0.3f}), (std::array<float, 3>{rgb[0], rgb[1], rgb[2]}));
        const float clamped[3] = {1.0f, 0.5f, 0.0f};
        float cmyk[4];
        from.eval_pixel(clamped, cmyk);
        EXPECT_EQ(srgb_to_cmyk({1.2f, 0.5f, -0.1f}), (std::array<float, 4>{cmyk[0], cmyk[1], cmyk[2], cmyk[3]}));
    });

    // The built-in coated CMYK profile in a buffer of its own: the defaults
    // serve it, nothing to report.
    const Bytes coated = share(*cms::Profile::builtin(cms::BuiltinProfile::CoatedCmyk)->icc_bytes());
    const CmykProfileTransforms same = cmyk_profile_transforms(coated);
    EXPECT_FALSE(same.transforms);
    EXPECT_TRUE(same.failure.empty());
    EXPECT_TRUE(cmyk_profile_transforms(nullptr).failure.empty());

    // Failures come back with their reason, and stay remembered for the buffer.
    struct Case {
        Bytes bytes;
        std::string failure;
    };
    std::vector<std::uint8_t> not_icc(200, 0);
    const std::vector<std::uint8_t> truncated(own->begin(), own->begin() + 100);
    // A CMYK profile that can be read but not printed to (no BToA tags).
    auto atob_only = cms::peer::parse_or_die(*own);
    for (auto& t : atob_only.b_to_a) t.reset();
    const Case cases[] = {
        {share(not_icc), "not an ICC profile (missing 'acsp' signature)"},
        {share(truncated), "ICC profile is truncated"},
        {share(*cms::Profile::builtin(cms::BuiltinProfile::Srgb)->icc_bytes()),
         "not a CMYK profile (its colour space is Rgb)"},
        {share(cms::write_icc_profile(atob_only)), "unsupported ICC feature: Cmyk profile without BToA tags"},
    };
    for (const Case& c : cases) {
        const CmykProfileTransforms r = cmyk_profile_transforms(c.bytes);
        EXPECT_FALSE(r.transforms);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(cmyk_profile_transforms(c.bytes).failure, c.failure);
        EXPECT_FALSE(cmyk_transforms_for_profile(c.bytes));
    }
    EXPECT_EQ(cmyk_fallback_note("ICC profile is truncated"),
              "The embedded CMYK profile cannot be used (ICC profile is truncated); CMYK colours are converted with "
              "the built-in coated CMYK profile.");
}

// Conversions on pool workers give the same values whatever the pool size.
TEST(CmykIcc, ConversionsDoNotDependOnThreads) {
    auto run = [](int threads) {
        std::vector<float> out(4096 * 4);
        core::with_thread_count(threads, [&] {
            core::parallel_for(4096, [&](std::size_t i) {
                const float v = static_cast<float>(i) / 4095.0f;
                const auto c = srgb_to_cmyk({v, 1.0f - v, v * v});
                std::copy(c.begin(), c.end(), out.begin() + static_cast<std::ptrdiff_t>(i * 4));
            });
        });
        return out;
    };
    EXPECT_EQ(run(1), run(8));
}

}  // namespace
}  // namespace lf::color
