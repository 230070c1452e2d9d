#include "compose/fx_bevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lf::compose::effects {
namespace {

Map square(std::size_t n, std::size_t lo, std::size_t hi) {
    Map m(n, n);
    for (std::size_t y = lo; y < hi; ++y)
        for (std::size_t x = lo; x < hi; ++x) m.at(x, y) = 1.0f;
    return m;
}

BevelMaps run(const doc::Bevel& b, const Map& shape, const PatternSource& patterns = {}) {
    return bevel_maps(shape, b, 120.0f, 30.0f, {}, patterns);
}

float total(const Map& m) {
    double s = 0;
    for (float v : m.values) s += v;
    return static_cast<float>(s);
}

TEST(Bevel, FlatHeightsShadeToNothing) {
    EXPECT_EQ(gloss(0.0f, 0.5f), 0.5f);
    const Map flat(6, 6, 0.4f), shape(6, 6, 1.0f);
    const ShadePair p = shade_into(flat, shape, {0.4f, -0.3f, 0.86f}, 0.86f, std::nullopt, 7.0f, false,
                                   ShadeMode::Inside);
    EXPECT_EQ(total(p.highlight), 0.0f);
    EXPECT_EQ(total(p.shadow), 0.0f);
}

TEST(Bevel, DirectionSwapsHighlightAndShadow) {
    const Map shape = square(24, 6, 18);
    doc::Bevel up;
    up.use_global_light = false;
    up.angle = 135;
    doc::Bevel down = up;
    down.up = false;
    const BevelMaps a = run(up, shape), b = run(down, shape);
    EXPECT_EQ(a.region, BevelRegion::Inner);
    EXPECT_GT(total(a.highlight), 1.0f);
    // The light comes from the upper left: with `up` the top-left edge is lit.
    EXPECT_GT(a.highlight.at(6, 6), a.shadow.at(6, 6));
    EXPECT_GT(b.shadow.at(6, 6), b.highlight.at(6, 6));
    EXPECT_GT(a.shadow.at(17, 17), a.highlight.at(17, 17));
}

TEST(Bevel, AltitudeNinetyGivesOnlyShadow) {
    doc::Bevel b;
    b.use_global_light = false;
    b.altitude = 90;
    const BevelMaps m = run(b, square(20, 5, 15));
    EXPECT_EQ(total(m.highlight), 0.0f);
    EXPECT_GT(total(m.shadow), 0.0f);
}

TEST(Bevel, PillowFlipsOnlyTheOuterRelief) {
    const Map shape = square(30, 9, 21);
    doc::Bevel emboss;
    emboss.style = doc::BevelStyle::Emboss;
    emboss.technique = doc::BevelTechnique::ChiselHard;
    doc::Bevel pillow = emboss;
    pillow.style = doc::BevelStyle::PillowEmboss;
    const BevelMaps e = run(emboss, shape), p = run(pillow, shape);
    EXPECT_EQ(e.region, BevelRegion::Both);
    bool outside_differs = false;
    for (std::size_t i = 0; i < shape.values.size(); ++i) {
        if (shape.values[i] >= 1.0f) {
            ASSERT_EQ(e.highlight.values[i], p.highlight.values[i]) << i;
            ASSERT_EQ(e.shadow.values[i], p.shadow.values[i]) << i;
        } else {
            outside_differs |= e.highlight.values[i] != p.highlight.values[i];
        }
    }
    EXPECT_TRUE(outside_differs);
}

TEST(Bevel, OuterBevelLivesOutsideTheShape) {
    doc::Bevel b;
    b.style = doc::BevelStyle::OuterBevel;
    b.technique = doc::BevelTechnique::ChiselSoft;
    const Map shape = square(24, 8, 16);
    const BevelMaps m = run(b, shape);
    EXPECT_EQ(m.region, BevelRegion::Outer);
    for (std::size_t i = 0; i < shape.values.size(); ++i) {
        if (shape.values[i] >= 1.0f) {
            ASSERT_EQ(m.highlight.values[i] + m.shadow.values[i], 0.0f);
        }
    }
    EXPECT_GT(total(m.highlight) + total(m.shadow), 1.0f);
}

TEST(Bevel, ChiselHeightsRampInsideAndOutside) {
    const Map shape = square(20, 5, 15);
    const Map in = bevel_chisel_h(shape, BevelRegion::Inner, 3.5f, 4.501f);
    EXPECT_NEAR(in.at(5, 10), 0.5f / 3.5f, 1e-5f);  // the edge pixel is half a pixel in
    EXPECT_FLOAT_EQ(in.at(10, 10), 1.0f);
    const Map out = bevel_chisel_h(shape, BevelRegion::Outer, 3.5f, 4.501f);
    EXPECT_FLOAT_EQ(out.at(10, 10), 1.0f + 0.5f / 4.501f);
    EXPECT_NEAR(out.at(4, 10), 1.0f - 0.5f / 4.501f, 1e-5f);
    EXPECT_NEAR(out.at(0, 10), 1.0f - 4.5f / 4.501f, 1e-6f);  // the ramp ends just past 4.5
    EXPECT_EQ(bevel_chisel_h(shape, BevelRegion::Outer, 3.5f, 3.0f).at(0, 10), 0.0f);
}

struct Recorder : PatternSampler {
    mutable std::vector<std::pair<double, double>> seen;
    Pixel sample(double u, double v) const override {
        seen.emplace_back(u, v);
        return {1, 1, 1, 1};
    }
};

TEST(Bevel, SoftenTextureAndSizeRules) {
    const Map shape = square(16, 4, 12);
    doc::Bevel b;
    doc::Bevel soft = b;
    soft.soften = 0.5f;
    EXPECT_EQ(run(soft, shape).highlight, run(b, shape).highlight);
    doc::Bevel zero = b, one = b;
    zero.size = 0;
    one.size = 1;
    EXPECT_EQ(run(zero, shape).shadow, run(one, shape).shadow);

    doc::Bevel tex = b;
    tex.texture = doc::BevelTexture{"Dots", "id-1", 0.0f, 1.0f, false, false, {2, 3}};
    EXPECT_EQ(run(tex, shape, [](std::string_view, std::string_view) -> const PatternSampler* { return nullptr; }).highlight,
              run(b, shape).highlight);
    Recorder rec;
    const PatternSource src = [&](std::string_view id, std::string_view name) -> const PatternSampler* {
        return id == "id-1" && name == "Dots" ? &rec : nullptr;
    };
    bevel_maps(shape, tex, 120, 30, {10, 20, {100, 100}}, src);
    ASSERT_EQ(rec.seen.size(), shape.values.size());
    EXPECT_EQ(rec.seen[0], (std::pair<double, double>{10 - 2, 20 - 3}));  // scale 0 samples at scale 1, unlinked
}

}  // namespace
}  // namespace lf::compose::effects
