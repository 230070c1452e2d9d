#include "cms/clut.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <random>

#include "core/panic.h"

namespace lf::cms {
namespace {

std::vector<float> random_table(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = d(rng);
    return v;
}

// LittleCMS interpolates float CLUTs the same way for 2, 3 and 4 inputs
// (bilinear, tetrahedral, and two tetrahedral passes mixed along input 0).
TEST(Clut, InterpolationMatchesLittleCms) {
    struct Case {
        std::vector<std::size_t> grid;
        std::size_t outputs;
    };
    const Case cases[] = {{{5, 7}, 3}, {{9, 9, 9}, 3}, {{4, 6, 5}, 4}, {{5, 5, 5, 5}, 3}, {{3, 4, 5, 6}, 4}};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> in(-0.1f, 1.1f);
    for (const Case& c : cases) {
        std::size_t nodes = 1;
        cmsUInt32Number g[cmsMAXCHANNELS] = {};
        for (std::size_t i = 0; i < c.grid.size(); ++i) {
            nodes *= c.grid[i];
            g[i] = static_cast<cmsUInt32Number>(c.grid[i]);
        }
        const auto data = random_table(nodes * c.outputs, static_cast<unsigned>(nodes));
        const Clut clut(c.grid, c.outputs, data);
        const auto ins = static_cast<cmsUInt32Number>(c.grid.size());
        const auto outs = static_cast<cmsUInt32Number>(c.outputs);
        cmsPipeline* ref = cmsPipelineAlloc(nullptr, ins, outs);
        cmsStage* st = cmsStageAllocCLutFloatGranular(nullptr, g, ins, outs, data.data());
        ASSERT_NE(st, nullptr);
        cmsPipelineInsertStage(ref, cmsAT_END, st);
        for (int t = 0; t < 500; ++t) {
            float x[4], want[4] = {}, got[4] = {};
            for (std::size_t i = 0; i < ins; ++i) x[i] = in(rng);
            if (t % 50 == 0) x[0] = 1.0f;  // the top face, where no second pass is made
            cmsPipelineEvalFloat(x, want, ref);
            clut.eval(std::span<const float>(x, ins), std::span<float>(got, outs));
            for (std::size_t k = 0; k < outs; ++k) EXPECT_NEAR(got[k], want[k], 2e-6f);
        }
        cmsPipelineFree(ref);
    }
}

TEST(Clut, NodesEdgesAndDegenerateAxes) {
    // 3 inputs of 2 points: node values equal their index so reads are visible.
    std::vector<float> data(8);
    for (int i = 0; i < 8; ++i) data[i] = static_cast<float>(i);
    const Clut c({2, 2, 2}, 1, data);
    EXPECT_EQ(c.strides(), (std::vector<std::size_t>{4, 2, 1}));
    float out[1];
    const float lo[3] = {-0.2f, -0.2f, -0.2f}, hi[3] = {1.7f, 1.7f, 1.7f};
    c.eval(lo, out);
    EXPECT_EQ(out[0], 0.0f);
    c.eval(hi, out);
    EXPECT_EQ(out[0], 7.0f);
    const float nan_in[3] = {NAN, 1.0f, 0.0f};
    c.eval(nan_in, out);
    EXPECT_EQ(out[0], 2.0f);
    // The centre of the cell.
    const float eq[3] = {0.5f, 0.5f, 0.5f};
    c.eval(eq, out);
    EXPECT_FLOAT_EQ(out[0], 3.5f);

    // A single point (or a size of 0) along an axis makes that input irrelevant.
    const Clut flat({3, 1, 0}, 2, {0, 1, 10, 11, 20, 21});
    float o2[2];
    const float a[3] = {0.5f, 0.9f, 0.1f}, b[3] = {0.5f, 0.0f, 1.0f};
    flat.eval(a, o2);
    EXPECT_FLOAT_EQ(o2[0], 10.0f);
    EXPECT_FLOAT_EQ(o2[1], 11.0f);
    flat.eval(b, o2);
    EXPECT_FLOAT_EQ(o2[0], 10.0f);

    // One input: linear; one point: constant.
    const Clut line({3}, 1, {0.0f, 0.2f, 1.0f});
    float o1[1];
    line.eval_1d(0.75f, o1);
    EXPECT_FLOAT_EQ(o1[0], 0.6f);
    const Clut point({1}, 2, {0.3f, 0.4f});
    point.eval_1d(0.9f, o2);
    EXPECT_EQ(o2[1], 0.4f);
}

TEST(Clut, MultilinearFiveInputsIsExactOnLinearData) {
    // A table holding a linear function is reproduced exactly by multilinear
    // interpolation; 5 inputs take that path.
    const std::vector<std::size_t> grid{3, 2, 4, 2, 3};
    std::vector<float> data;
    std::size_t idx[5];
    for (idx[0] = 0; idx[0] < 3; ++idx[0])
        for (idx[1] = 0; idx[1] < 2; ++idx[1])
            for (idx[2] = 0; idx[2] < 4; ++idx[2])
                for (idx[3] = 0; idx[3] < 2; ++idx[3])
                    for (idx[4] = 0; idx[4] < 3; ++idx[4]) {
                        float v = 0;
                        for (int j = 0; j < 5; ++j) v += (j + 1) * static_cast<float>(idx[j]) / (grid[j] - 1);
                        data.push_back(v);
                    }
    const Clut c(grid, 1, data);
    const float x[5] = {0.3f, 0.6f, 0.45f, 1.0f, 0.05f};
    float out[1];
    c.eval(x, out);
    EXPECT_NEAR(out[0], 0.3f + 1.2f + 1.35f + 4.0f + 0.25f, 1e-5f);
}

TEST(Clut, ImpossibleDimensionsStop) {
    EXPECT_THROW(Clut({2}, 16, std::vector<float>(32)), Panic);
    EXPECT_THROW(Clut({}, 3, {}), Panic);
    EXPECT_THROW(Clut(std::vector<std::size_t>(16, 1), 1, {0.0f}), Panic);
    try {
        Clut({2, 2}, 3, std::vector<float>(11));
        FAIL();
    } catch (const Panic& p) {
        EXPECT_NE(std::string(p.what()).find("CLUT data length"), std::string::npos);
    }
    EXPECT_NO_THROW(Clut({2, 2}, 3, std::vector<float>(12)));
}

}  // namespace
}  // namespace lf::cms
