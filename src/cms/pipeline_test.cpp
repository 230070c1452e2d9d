#include "cms/pipeline.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>

#include "core/panic.h"

namespace lf::cms {
namespace {

std::array<float, 16> run(const std::vector<Stage>& stages, std::size_t in, std::size_t out,
                          std::array<float, 16> x) {
    Pipeline p{stages, in, out};
    std::array<float, 16> y{};
    p.eval(x, y);
    return y;
}

TEST(Pipeline, ChannelHandling) {
    // Empty list: the input, zeros beyond in_channels.
    auto y = run({}, 2, 4, {0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(y[0], 0.1f);
    EXPECT_EQ(y[1], 0.2f);
    EXPECT_EQ(y[2], 0.0f);
    EXPECT_EQ(y[3], 0.0f);
    // Two curves on a three-channel pixel touch the first two values only.
    y = run({stage::Curves{{Curve::gamma(2), Curve::gamma(2)}}}, 3, 3, {0.5f, 0.5f, 0.5f});
    EXPECT_FLOAT_EQ(y[0], 0.25f);
    EXPECT_FLOAT_EQ(y[1], 0.25f);
    EXPECT_EQ(y[2], 0.5f);
    // A 1x3 matrix reduces the count; a CLUT then reads zeros past it.
    std::vector<float> clut_data{0, 1, 2, 3, 4, 5, 6, 7};
    y = run({stage::Matrix{{1, 1, 0}, {0.25}, 1, 3}, stage::Clut(Clut({2, 2, 2}, 1, clut_data))}, 3, 1,
            {0.25f, 0.25f, 0.9f});
    EXPECT_FLOAT_EQ(y[0], 3.0f);  // (0.75, 0, 0) -> 0.75 * 4
    // Too many channels or short arrays are programming errors.
    Pipeline wide{{}, 17, 3};
    std::array<float, 17> in17{};
    float out3[3];
    EXPECT_THROW(wide.eval(in17, out3), Panic);
    Pipeline p{{}, 3, 3};
    EXPECT_THROW(p.eval(std::span<const float>(in17.data(), 2), out3), Panic);
}

TEST(Pipeline, PcsStages) {
    struct Case {
        Stage stage;
        std::array<float, 3> in;
        std::array<float, 3> want;
    };
    const Case cases[] = {
        {stage::LabToXyz{}, {100, 0, 0}, {0.9642f, 1.0f, 0.8249f}},
        {stage::XyzToLab{}, {0.9642f, 1.0f, 0.8249f}, {100, 0, 0}},
        {stage::XyzToLab{}, {-0.5f, 0.0f, 0.0f}, {0, 0, 0}},
        {stage::LabToV4{}, {100, 127, -128}, {1, 1, 0}},
        {stage::LabFromV4{}, {0.5f, 0.0f, 1.0f}, {50, -128, 127}},
        {stage::LabFromV2{}, {1, 0.5f, 0.5f}, {100.390625f, -0.001953125f, -0.001953125f}},
        {stage::LabToV2{}, {100.390625f, 200, -300}, {1, 1, 0}},
        {stage::XyzToIcc{}, {2.5f, 1.0f, -1.0f}, {1, 1.0f / 1.999969482421875f, 0}},
        {stage::XyzFromIcc{}, {0.5f, 1, 0}, {0.9999847412109375f, 1.999969482421875f, 0}},
        {stage::Clamp{}, {-1, 0.5f, NAN}, {0, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        const auto y = run({c.stage}, 3, 3, {c.in[0], c.in[1], c.in[2]});
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[i], c.want[i], 2e-5f) << "stage " << c.stage.index();
    }
}

// The Lab<->XYZ stages agree with LittleCMS (D50 white) over the Lab gamut.
TEST(Pipeline, LabXyzMatchesLittleCms) {
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    for (float L = 0; L <= 100; L += 5) {
        for (float a = -120; a <= 120; a += 20) {
            for (float b = -120; b <= 120; b += 20) {
                const cmsCIELab lab{L, a, b};
                cmsCIEXYZ xyz;
                cmsLab2XYZ(d50, &xyz, &lab);
                auto y = run({stage::LabToXyz{}}, 3, 3, {L, a, b});
                EXPECT_NEAR(y[0], xyz.X, 2e-5);
                EXPECT_NEAR(y[1], xyz.Y, 2e-5);
                EXPECT_NEAR(y[2], xyz.Z, 2e-5);
                if (xyz.X < 0 || xyz.Z < 0) continue;  // clipped on the way back
                y = run({stage::LabToXyz{}, stage::XyzToLab{}}, 3, 3, {L, a, b});
                EXPECT_NEAR(y[0], L, 2e-3);
                EXPECT_NEAR(y[1], a, 2e-3);
                EXPECT_NEAR(y[2], b, 2e-3);
            }
        }
    }
}

std::size_t count_after_simplify(std::vector<Stage> s) { return simplify_stages(std::move(s)).size(); }

TEST(Pipeline, Simplify) {
    EXPECT_EQ(count_after_simplify({stage::XyzToLab{}, stage::LabToXyz{}}), 0u);
    EXPECT_EQ(count_after_simplify({stage::XyzToLab{}, stage::LabToV4{}, stage::LabFromV4{}, stage::LabToXyz{}}),
              0u);
    EXPECT_EQ(count_after_simplify({stage::LabToV4{}, stage::Clamp{}, stage::LabFromV4{}}), 3u);
    EXPECT_EQ(count_after_simplify({stage::Curves{{Curve::gamma(1.0000000001)}}}), 0u);
    EXPECT_EQ(count_after_simplify({stage::Curves{{Curve::gamma(1.001)}}}), 1u);
    EXPECT_EQ(count_after_simplify({stage::InverseCurves{}}), 0u);

    auto identity = stage::Matrix::from_3x3({1, 0, 0, 0, 1, 0, 0, 0, 1});
    identity.offsets = {1e-13, 0, 0};
    EXPECT_EQ(count_after_simplify({identity}), 0u);
    identity.offsets = {1e-6, 0, 0};
    EXPECT_EQ(count_after_simplify({identity}), 1u);
    // A 3x1 identity-looking matrix is never dropped.
    EXPECT_EQ(count_after_simplify({stage::Matrix{{1, 0, 0}, {0}, 1, 3}}), 1u);

    // Two 3x3 matrices become one that equals applying them in turn.
    const stage::Matrix a{{0.4, 0.3, 0.2, 0.1, 0.8, 0.1, 0.0, 0.2, 0.9}, {0.01, -0.02, 0.03}, 3, 3};
    const stage::Matrix b{{1.2, -0.1, 0.0, 0.05, 0.9, 0.05, -0.2, 0.1, 1.1}, {0.1, 0.0, -0.1}, 3, 3};
    const std::vector<Stage> both{a, b};
    const auto merged = simplify_stages(both);
    ASSERT_EQ(merged.size(), 1u);
    const auto y1 = run(both, 3, 3, {0.2f, 0.5f, 0.7f});
    const auto y2 = run(merged, 3, 3, {0.2f, 0.5f, 0.7f});
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(y1[i], y2[i], 1e-6f);
    // The merged matrix keeps merging with a third.
    EXPECT_EQ(count_after_simplify({a, b, a}), 1u);
    // Cancelling works against whatever is last after earlier removals.
    EXPECT_EQ(count_after_simplify({a, stage::XyzToLab{}, stage::Curves{}, stage::LabToXyz{}}), 1u);
}

}  // namespace
}  // namespace lf::cms
