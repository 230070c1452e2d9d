#include "compose/fx_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "compose/fx_kernel.h"
#include "core/parallel.h"

namespace lf::compose::effects {
namespace {

TEST(BoxPass, FractionalEndWeights) {
    const std::vector<double> src{1, 2, 3, 4, 5};
    std::vector<double> dst(5);
    box_pass(src, 0, dst, 2.0f);  // r 1, ends 0.5: (0.5 a + b + 0.5 c) / 2
    EXPECT_DOUBLE_EQ(dst[2], (0.5 * 2 + 3 + 0.5 * 4) / 2);
    EXPECT_DOUBLE_EQ(dst[0], (0.5 * 0 + 1 + 0.5 * 2) / 2);
    box_pass(src, 0, dst, 3.0f);  // a plain 3-tap box
    EXPECT_DOUBLE_EQ(dst[1], 2.0);
    EXPECT_DOUBLE_EQ(dst[4], 3.0);
    box_pass(src, -2, dst, 1.0f);  // a shifted copy
    EXPECT_EQ(dst, (std::vector<double>{0, 0, 1, 2, 3}));
    // A constant stays constant away from the ends; a huge width stays cheap.
    const std::vector<double> flat(40, 0.25);
    std::vector<double> out(40);
    box_pass(flat, 0, out, 7.3f);
    for (std::size_t i = 4; i < 36; ++i) EXPECT_NEAR(out[i], 0.25, 1e-12);
    box_pass(flat, 0, out, 1e9f);
    EXPECT_NEAR(out[20], 40 * 0.25 / 1e9, 1e-12);
}

TEST(Blur, SmallSizesLeaveTheMapAndAnImpulseGivesTheKernel) {
    Map m(9, 9);
    m.at(4, 4) = 1.0f;
    m.at(0, 0) = std::numeric_limits<float>::quiet_NaN();
    for (float s : {0.0f, 1.0f}) {
        Map c = m;
        blur(c, s);
        EXPECT_EQ(std::memcmp(c.values.data(), m.values.data(), m.values.size() * 4), 0);
    }
    Map imp(11, 11);
    imp.at(5, 5) = 1.0f;
    blur(imp, 1.5f);
    const Kernel k = blur_kernel(1.5f);
    for (std::size_t y = 0; y < 11; ++y)
        for (std::size_t x = 0; x < 11; ++x) {
            const auto dx = static_cast<std::int64_t>(x) - 5 + 2, dy = static_cast<std::int64_t>(y) - 5 + 2;
            const float want = (dx >= 0 && dx < 5 && dy >= 0 && dy < 5)
                                   ? k.weights[static_cast<std::size_t>(dx)] * k.weights[static_cast<std::size_t>(dy)]
                                   : 0.0f;
            EXPECT_NEAR(imp.at(x, y), want, 1e-6f) << x << " " << y;
        }
}

TEST(Blur, BorderFadesAndThreadCountDoesNotMatter) {
    Map full(300, 260, 1.0f);
    Map one = full;
    core::with_thread_count(1, [&] { blur(one, 9.0f); });
    blur(full, 9.0f);
    EXPECT_EQ(full, one);
    EXPECT_NEAR(full.at(150, 130), 1.0f, 1e-6f);
    EXPECT_LT(full.at(0, 130), 0.6f);
}

TEST(Dilate, GrowsByTheRadius) {
    Map m(7, 7);
    m.at(3, 3) = 1.0f;
    m.at(0, 0) = 0.7f;
    EXPECT_EQ(dilate(m, 0.0f), m);
    const Map d = dilate(m, 1.0f);
    EXPECT_FLOAT_EQ(d.at(4, 3), 1.0f);                   // 0.5 away: fully inside the band
    EXPECT_NEAR(d.at(4, 4), 1.0f + 0.5f - 0.9142135f, 1e-6f);
    EXPECT_EQ(d.at(6, 6), 0.0f);
    EXPECT_FLOAT_EQ(dilate(m, 0.5f).at(0, 0), 1.0f);     // inside: 0.7 + 0.5, at most 1
}

doc::Glow precise_glow(float size, float spread, float noise = 0) {
    doc::Glow g;
    g.technique = doc::GlowTechnique::Precise;
    g.size = size;
    g.spread = spread;
    g.noise = noise;
    return g;
}

TEST(GlowMap, PreciseFadeAndStableNoise) {
    // A half plane covered left of x = 5: x = 5 lies 1 beyond the edge, x = 6 2.
    Map half(12, 3);
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 5; ++x) half.at(x, y) = 1.0f;
    const Map g = glow_map(half, precise_glow(4, 0), false, 0, 0);
    EXPECT_FLOAT_EQ(g.at(2, 1), 1.0f);
    EXPECT_NEAR(g.at(5, 1), 1.0f - 1.0f / 5.0f, 1e-6f);
    EXPECT_NEAR(g.at(6, 1), 1.0f - 2.0f / 5.0f, 1e-6f);
    EXPECT_EQ(g.at(11, 1), 0.0f);

    // Noise is a function of the document pixel: two regions that overlap agree there.
    const Map flat(8, 8, 1.0f);
    const Map a = glow_map(flat, precise_glow(3, 0, 0.5f), false, 0, 0);
    const Map b = glow_map(flat, precise_glow(3, 0, 0.5f), false, 5, 3);
    EXPECT_EQ(a.at(6, 5), b.at(1, 2));
    EXPECT_NE(a.at(0, 0), a.at(1, 0));
    const Map zero = glow_map(Map(8, 8, 0.0f), precise_glow(0, 0, 0.5f), false, 0, 0);
    for (float v : zero.values) EXPECT_EQ(v, 0.0f);

    // Inner glow is confined to the shape.
    doc::Glow inner = precise_glow(2, 0);
    const Map in = glow_map(half, inner, true, 0, 0);
    EXPECT_EQ(in.at(8, 1), 0.0f);
    EXPECT_NEAR(in.at(4, 1), 1.0f - 1.0f / 3.0f, 1e-6f);  // the edge pixel, soft over size + 1
    EXPECT_LT(in.at(1, 1), in.at(4, 1));
}

TEST(GlowMap, SofterGlowSpreadsAndBlurs) {
    Map m(21, 21);
    m.at(10, 10) = 1.0f;
    doc::Glow g;  // Softer, size 5, spread 0, Linear contour, range 0.5
    const Map out = glow_map(m, g, false, 0, 0);
    EXPECT_GT(out.at(12, 10), 0.0f);
    EXPECT_GT(out.at(10, 10), out.at(12, 10));
    EXPECT_EQ(out.at(0, 0), 0.0f);
}

TEST(ApplyContour, TableLookupAndOneSample) {
    const Map m(3, 1, std::vector<float>{0.0f, 0.25f, 2.0f});
    EXPECT_EQ(apply_contour(m, std::nullopt), m);
    const Map one = apply_contour(m, Lut{0.6f});
    for (float v : one.values) EXPECT_EQ(v, 0.6f);
    const Map two = apply_contour(m, Lut{1.0f, 0.0f});
    EXPECT_FLOAT_EQ(two.values[1], 0.75f);
    EXPECT_FLOAT_EQ(two.values[2], 0.0f);
}

}  // namespace
}  // namespace lf::compose::effects
