#include "cms/curve.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>

namespace lf::cms {
namespace {

constexpr std::array<double, 7> kSrgb{2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0, 0};

// LittleCMS evaluates the same ICC parametric types; it is our reference.
TEST(Curve, ParametricTypesMatchLittleCms) {
    struct Case {
        std::uint16_t type;
        std::array<double, 7> p;
    };
    const Case cases[] = {
        {1, {2.2, 1.1, -0.05, 0, 0, 0, 0}},
        {2, {1.8, 0.9, 0.05, 0.02, 0, 0, 0}},
        {3, kSrgb},
        {4, {2.4, 0.9, 0.05, 0.08, 0.04, 0.01, 0.002}},
    };
    for (const Case& c : cases) {
        cmsToneCurve* ref = cmsBuildParametricToneCurve(nullptr, c.type + 1, c.p.data());  // LittleCMS numbers ICC type t as t + 1;
        ASSERT_NE(ref, nullptr);
        const Curve curve = Curve::parametric(c.type, c.p);
        for (int i = 0; i <= 200; ++i) {
            const float xf = static_cast<float>(i / 200.0);
            const double x = xf;
            EXPECT_NEAR(curve.eval(x), cmsEvalToneCurveFloat(ref, xf), 2e-6)
                << "type " << c.type << " x " << x;
            // Round trip through the analytic inverse (above the flat foot of types 1 and 2).
            if (x >= 0.1) {
                EXPECT_NEAR(curve.eval_inverse(curve.eval(x)), x, 1e-9) << "type " << c.type << " x " << x;
            }
        }
        cmsFreeToneCurve(ref);
    }
}

TEST(Curve, ForwardEdgeCases) {
    EXPECT_DOUBLE_EQ(Curve::gamma(2.2).eval(-0.5), -std::pow(0.5, 2.2));
    EXPECT_EQ(Curve::gamma(0).eval(0.3), 1.0);
    // Type 3 is odd-symmetric without a linear segment, linear below d otherwise.
    const std::array<double, 7> odd{2.0, 1.0, 0, 0.5, 0, 0, 0};
    EXPECT_DOUBLE_EQ(Curve::eval_parametric(3, odd, -0.5), -Curve::eval_parametric(3, odd, 0.5));
    EXPECT_DOUBLE_EQ(Curve::eval_parametric(3, kSrgb, -0.5), -0.5 / 12.92);
    // Types 1 and 2 below -b/a, and a = 0.
    const std::array<double, 7> t12{2.0, 1.0, -0.2, 0.3, 0, 0, 0};
    EXPECT_EQ(Curve::eval_parametric(1, t12, 0.1), 0.0);
    EXPECT_EQ(Curve::eval_parametric(2, t12, 0.1), 0.3);
    EXPECT_EQ(Curve::eval_parametric(1, {2.0, 0, 1, 0, 0, 0, 0}, 0.7), 0.0);
    // Types above 4 evaluate as type 4.
    const std::array<double, 7> t4{2.4, 0.9, 0.05, 0.08, 0.04, 0.01, 0.002};
    EXPECT_EQ(Curve::eval_parametric(7, t4, 0.5), Curve::eval_parametric(4, t4, 0.5));

    // Sampled: empty passes the input (rounded to f32), one sample is constant,
    // input is clamped before interpolation.
    EXPECT_EQ(Curve::sampled({}).eval(0.1), static_cast<double>(0.1f));
    EXPECT_EQ(Curve::sampled({0.25f}).eval(0.9), 0.25);
    const Curve s = Curve::sampled({0.0f, 0.5f, 0.6f});
    EXPECT_FLOAT_EQ(static_cast<float>(s.eval(0.25)), 0.25f);
    EXPECT_FLOAT_EQ(static_cast<float>(s.eval(-3)), 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(s.eval(7)), 0.6f);
}

TEST(Curve, InverseEdgeCases) {
    EXPECT_EQ(Curve::gamma(1e-13).eval_inverse(0.4), 0.4);
    EXPECT_DOUBLE_EQ(Curve::gamma(2.0).eval_inverse(-0.25), -0.5);
    // Type 4 below the break point with c = 0.
    EXPECT_EQ(Curve::parametric(4, {2.0, 1.0, 0.0, 0.0, 0.5, 0.1, 0.0}).eval_inverse(0.05), 0.0);
    // a = 0 has no analytic inverse: 60-step bisection over 0..1 on a curve
    // that is 0 everywhere.
    EXPECT_FALSE(Curve::invert_parametric(1, {2.0, 0, 1, 0, 0, 0, 0}, 0.5));
    EXPECT_NEAR(Curve::parametric(1, {2.0, 0, 1, 0, 0, 0, 0}).eval_inverse(0.5), 1.0, 1e-15);
    EXPECT_NEAR(Curve::parametric(1, {2.0, 0, 1, 0, 0, 0, 0}).eval_inverse(-1), 0.0, 1e-15);
    // A falling parametric curve through bisection: type 2 with a = 0 is
    // constant c; use type 4 with c < 0 and a huge d instead (linear, falling).
    const Curve falling = Curve::parametric(4, {1.0, 0.0, 0.0, -1.0, 10.0, 0.0, 1.0});
    EXPECT_NEAR(falling.eval_inverse(0.25), 0.75, 1e-12);
}

TEST(Curve, InvertSampledTable) {
    struct Case {
        std::vector<float> table;
        float y;
        float want;
    };
    const Case cases[] = {
        {{0, 0, 0.5f, 1}, 0.0f, 1.0f / 3},   // end of the leading flat run
        {{0, 0, 0.5f, 1}, 0.25f, 0.5f},      // interior
        {{0, 0.5f, 1, 1}, 1.0f, 2.0f / 3},   // start of the trailing flat run
        {{0.3f, 0.3f, 0.3f}, 0.3f, 1.0f},    // constant: at or below
        {{0.3f, 0.3f, 0.3f}, 0.9f, 0.0f},    // constant: above
        {{1, 0.5f, 0}, 0.75f, 0.25f},        // falling
        {{1, 0.5f, 0}, -1.0f, 1.0f},         // falling, below the end
        {{0.7f}, 0.2f, 0.2f},                // too short: unchanged
        {{0, 1}, 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Curve::invert_sampled(c.table, c.y), c.want) << c.y;
    }
    // Round trip on a steep monotone table.
    std::vector<float> t(256);
    for (int i = 0; i < 256; ++i) t[i] = std::pow(i / 255.0f, 2.2f);
    const Curve c = Curve::sampled(t);
    for (double x : {0.05, 0.3, 0.77, 0.999}) EXPECT_NEAR(c.eval_inverse(c.eval(x)), x, 1e-4);
}

TEST(Curve, TablesAndIdentity) {
    for (const Curve& c : {Curve::gamma(2.2), Curve::parametric(3, kSrgb), Curve::sampled({0.1f, 0.2f, 0.9f})}) {
        const auto t = c.to_table(2);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0], static_cast<float>(c.eval(0)));
        EXPECT_EQ(t[1], static_cast<float>(c.eval(1)));
    }
    EXPECT_TRUE(Curve::gamma(1.0000000001).is_identity());
    EXPECT_FALSE(Curve::gamma(1.001).is_identity());
    EXPECT_TRUE(Curve::parametric(0, {1, 0, 0, 0, 0, 0, 0}).is_identity());
    EXPECT_FALSE(Curve::parametric(1, {1, 1, 0, 0, 0, 0, 0}).is_identity());
    std::vector<float> ramp(5);
    for (int i = 0; i < 5; ++i) ramp[i] = i / 4.0f + 1.0f / 70000;
    EXPECT_TRUE(Curve::sampled(ramp).is_identity());
    ramp[2] += 1.0f / 32768;
    EXPECT_FALSE(Curve::sampled(ramp).is_identity());
    EXPECT_TRUE(Curve::sampled({0.4f}).is_identity());
}

}  // namespace
}  // namespace lf::cms
