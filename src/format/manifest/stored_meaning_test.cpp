// What the stored Blend If ranges and contour curves mean, checked against the
// compositor that applies them: the weight of a range and the curve of a
// custom contour follow the stored form's description.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "compose/adjustment_layer.h"
#include "compose/context.h"
#include "compose/fx_kernel.h"
#include "doc/layer.h"

namespace lf::format::manifest {
namespace {

// The stored description of one range's weight at level v (0..255).
float described_weight(float v, const doc::BlendRange& r) {
    const float bl = r.black[0], bh = r.black[1], wl = r.white[0], wh = r.white[1];
    const float black = bh > bl ? std::clamp((v - bl) / (bh - bl), 0.0f, 1.0f) : (v >= bl ? 1.0f : 0.0f);
    const float white = wh > wl ? std::clamp((wh - v) / (wh - wl), 0.0f, 1.0f) : (v <= wh ? 1.0f : 0.0f);
    return black * white;
}

TEST(StoredMeaning, BlendIfWeightOfAGrayDocument) {
    // An adjustment layer is judged on its own result; a gray document tests
    // entries 0 and 1 on the gray level.
    const doc::BlendRange ranges[] = {
        {{0, 0}, {255, 255}}, {{50, 100}, {255, 255}}, {{0, 0}, {150, 200}},
        {{10, 0}, {255, 255}}, {{200, 220}, {100, 120}}, {{128, 128}, {128, 128}},
    };
    const float levels[] = {0.0f, 0.2f, 0.3f, 0.5f, 0.5019608f, 0.7f, 1.0f, 1.4f};
    compose::PatternCache patterns(std::span<const doc::DocumentPattern>{});
    compose::CompositeCtx ctx = compose::CompositeCtx::detached({0, 0, 1, 1}, patterns);
    ctx.mode = color::ColorMode::Grayscale;
    for (const auto& own : ranges)
        for (const auto& under : ranges)
            for (float a : levels)
                for (float b : levels) {
                    doc::Layer layer = doc::Layer::create("adj", doc::AdjustmentContent{doc::Adjustment{doc::Invert{}}});
                    layer.blend_if.ranges = {doc::BlendIfEntry{own, under}};
                    compose::RgbaF32Buffer before = compose::RgbaF32Buffer::transparent({0, 0, 1, 1});
                    compose::RgbaF32Buffer after = before;
                    before.pixels[0] = {b, b, b, 1};
                    after.pixels[0] = {a, a, a, 1};
                    compose::apply_blend_if(layer, before, after, ctx);
                    const float va = std::clamp(a, 0.0f, 1.0f) * 255.0f;
                    const float vb = std::clamp(b, 0.0f, 1.0f) * 255.0f;
                    // Entry 1 is beyond the list: the full range, weight 1.
                    const float m = described_weight(va, own) * described_weight(vb, under);
                    // Weight 1 keeps the layer's result; a mix is clamped to 0..1.
                    const float mixed = m >= 1.0f ? a : std::clamp(b + (a - b) * m, 0.0f, 1.0f);
                    EXPECT_NEAR(after.pixels[0][0], mixed, 1e-5f) << a << " over " << b;
                }
}

TEST(StoredMeaning, CustomContourCurve) {
    // Straight lines are their own natural spline: two points, or collinear
    // points given out of order, with a near-duplicate input dropped.
    struct Case {
        std::vector<doc::CurvePoint> points;
        float (*expected)(float);
    };
    const Case cases[] = {
        {{{0, 0.2f}, {1, 0.8f}}, [](float x) { return 0.2f + 0.6f * x; }},
        {{{1, 0.8f}, {0.5f, 0.5f}, {0, 0.2f}, {0.5000001f, 0.9f}}, [](float x) { return 0.2f + 0.6f * x; }},
        // Held flat outside the points, clamped to 0..1.
        {{{0.25f, 0}, {0.75f, 1}}, [](float x) { return std::clamp((x - 0.25f) * 2.0f, 0.0f, 1.0f); }},
        {{{0, -1}, {1, 2}}, [](float x) { return std::clamp(-1.0f + 3.0f * x, 0.0f, 1.0f); }},
        // Fewer than two points: the identity.
        {{{0.3f, 0.9f}}, [](float x) { return x; }},
        {{}, [](float x) { return x; }},
    };
    std::vector<float> xs;
    for (int i = 0; i <= 40; ++i) xs.push_back(static_cast<float>(i) / 40.0f);
    const compose::effects::Map input(xs.size(), 1, xs);
    for (const Case& c : cases) {
        const compose::effects::Map out = compose::effects::apply_contour_curve(input, doc::CustomContour{"c", c.points});
        ASSERT_EQ(out.values.size(), xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(out.values[i], c.expected(xs[i]), 2e-3f) << "x " << xs[i] << ", " << c.points.size() << " points";
    }
    const compose::effects::Map linear = compose::effects::apply_contour_curve(input, doc::LinearContour{});
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(linear.values[i], xs[i], 1e-6f);
}

}  // namespace
}  // namespace lf::format::manifest
