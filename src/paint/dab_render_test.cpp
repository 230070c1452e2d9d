#include "paint/dab_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/parallel.h"

namespace lf::paint {
namespace {

TEST(DualCombine, Modes) {
    struct Case {
        BrushTextureMode mode;
        float l, c, expected;
    };
    using M = BrushTextureMode;
    const Case cases[] = {
        {M::Multiply, 0.5f, 0.5f, 0.25f},    {M::Subtract, 0.8f, 0.5f, 0.3f},      {M::Subtract, 0.2f, 0.5f, 0.0f},
        {M::Darken, 0.7f, 0.4f, 0.4f},       {M::Darken, 0.7f, NAN, 0.7f},         {M::Overlay, 0.25f, 0.5f, 0.25f},
        {M::Overlay, 0.75f, 0.5f, 0.75f},    {M::ColorDodge, 0.3f, 0.5f, 0.6f},    {M::ColorDodge, 0.3f, 1.0f, 1.0f},
        {M::ColorBurn, 0.8f, 0.5f, 0.6f},    {M::ColorBurn, 0.8f, 0.0f, 0.0f},     {M::LinearBurn, 0.8f, 0.5f, 0.3f},
        {M::HardMix, 0.6f, 0.5f, 1.0f},      {M::HardMix, 0.5f, 0.5f, 0.0f},       {M::LinearHeight, 0.5f, 0.5f, 0.25f},
        {M::LinearHeight, 0.5f, 1.0f, 0.5f}, {M::Height, 0.5f, 0.5f, 0.5f},        {M::Height, 0.5f, 0.4f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(dual_combine(c.mode, c.l, c.c), c.expected, 1e-6f)
            << texture_mode_name(c.mode) << " " << c.l << " " << c.c;
}

// A stamp far larger than one rasterising band gives the same coverage as
// one mask over its whole rectangle, and the same for any thread count.
TEST(CommitStamps, LargeStampsInBandsEqualOneMask) {
    BrushSettings s;
    s.size = 900;
    s.hardness = 0.2f;
    s.flow = 0.7f;
    const BrushTip tip = BrushTip::build(s);
    std::vector<DabStamp> stamps(2);
    stamps[0].x = 10.25;
    stamps[0].y = -30.5;
    stamps[0].radius = 450;
    stamps[0].flow = 0.7f;
    stamps[0].opacity = 0.8f;
    stamps[1] = stamps[0];
    stamps[1].x = 300;
    stamps[1].radius = 20;

    CoverageLayer expected;
    std::vector<float> mask;
    for (const DabStamp& st : stamps) {
        const geom::Rect r = stamp_rect(tip, st, false);
        tip.rasterize_stamp(st, false, r, mask);
        expected.accumulate(r, mask, st.opacity, false);
    }
    for (int threads : {1, 16}) {
        CoverageLayer got;
        RenderScratch scratch;
        core::with_thread_count(threads, [&] { commit_stamps(tip, stamps, false, got, std::nullopt, false, scratch); });
        ASSERT_EQ(got.sorted_keys(), expected.sorted_keys()) << threads;
        EXPECT_EQ(got.bounds(), expected.bounds());
        for (const CoverageKey& k : expected.sorted_keys())
            ASSERT_EQ(got.find(k)->coverage, expected.find(k)->coverage) << threads << " " << k.tx << "," << k.ty;
    }
}

}  // namespace
}  // namespace lf::paint
