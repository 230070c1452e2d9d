#include "cms/lut3d.h"

#include <gtest/gtest.h>

#include "cms/lcms_peer.h"
#include "core/panic.h"
#include "core/parallel.h"

namespace lf::cms {
namespace {

// A transform that keeps every stage (no shaper): direct evaluation.
ColorTransform srgb_to_p3() {
    auto t = ColorTransform::create(peer::parse_or_die(peer::srgb()), peer::parse_or_die(peer::display_p3()));
    return std::move(*t);
}

TEST(DisplayLut, LayoutMatchesTheTransform) {
    const ColorTransform t = srgb_to_p3();
    const DisplayLut lut = DisplayLut::from_transform(t, 2);
    ASSERT_EQ(lut.entries.size(), 8u);
    // Red varies fastest, blue slowest.
    const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::size_t index[4] = {0, 1, 2, 4};
    for (int c = 0; c < 4; ++c) {
        float want[3];
        t.eval_exact(corners[c], want);
        const auto& e = lut.entries[index[c]];
        for (int k = 0; k < 3; ++k) EXPECT_EQ(e[k], want[k]);
        EXPECT_EQ(e[3], 1.0f);
    }
    // 33 points: the entry of (r, g, b) = (4, 20, 31) against LittleCMS.
    const DisplayLut big = DisplayLut::from_transform(t, 33);
    cmsHPROFILE a = peer::open(peer::srgb()), b = peer::open(peer::display_p3());
    cmsHTRANSFORM ref = cmsCreateTransform(a, TYPE_RGB_FLT, b, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    const float in[3] = {4 / 32.0f, 20 / 32.0f, 31 / 32.0f};
    float want[3];
    cmsDoTransform(ref, in, want, 1);
    const auto& e = big.entries[(31 * 33 + 20) * 33 + 4];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(e[k], want[k], 1e-6f);
    cmsDeleteTransform(ref);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
}

TEST(DisplayLut, GrayOutputsAndBytes) {
    // 3 -> 1: a matrix to one channel.
    const ColorTransform gray = ColorTransform::from_pipeline(
        {stage::Matrix{{0.25, 0.5, 0.25}, {0.0}, 1, 3}}, 3, 1, kDefaultTransformFlags);
    const DisplayLut lut = DisplayLut::from_transform(gray, 3);
    for (const auto& e : lut.entries) {
        EXPECT_EQ(e[0], e[1]);
        EXPECT_EQ(e[1], e[2]);
    }
    EXPECT_FLOAT_EQ(lut.entries[1][0], 0.125f);  // (0.5, 0, 0)

    DisplayLut bytes{{{1.2f, -0.1f, 0.5f, 1.0f}}, 1};
    EXPECT_EQ(bytes.to_rgba8(), (std::vector<std::uint8_t>{255, 0, 128, 255}));
}

TEST(DisplayLut, EntriesDoNotDependOnThreads) {
    const ColorTransform t = srgb_to_p3();
    DisplayLut one, many;
    core::with_thread_count(1, [&] { one = DisplayLut::from_transform(t, 17); });
    core::with_thread_count(8, [&] { many = DisplayLut::from_transform(t, 17); });
    EXPECT_EQ(one.entries, many.entries);
}

TEST(DisplayLut, ShapeChecks) {
    const ColorTransform four = ColorTransform::from_pipeline(
        {stage::Matrix{std::vector<double>(12, 0.1), std::vector<double>(4, 0.0), 4, 3}}, 3, 4, kDefaultTransformFlags);
    try {
        DisplayLut::from_transform(four, 33);
        FAIL();
    } catch (const Panic& e) {
        EXPECT_STREQ(e.what(), "display LUTs need a 3→3 or 3→1 transform");
    }
    EXPECT_THROW(DisplayLut::from_transform(srgb_to_p3(), 1), Panic);
}

}  // namespace
}  // namespace lf::cms
