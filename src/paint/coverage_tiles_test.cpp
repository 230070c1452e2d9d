#include "paint/coverage_tiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/parallel.h"

namespace lf::paint {
namespace {

using geom::Rect;

std::vector<float> solid(const Rect& r, float v) { return std::vector<float>(static_cast<std::size_t>(r.area()), v); }

TEST(CoverageLayer, FlowBuildsTowardTheStampOpacityAndWetTakesTheMaximum) {
    struct Case {
        const char* name;
        float mask;
        float opacity;
        bool wet;
        int stamps;
        float expected;
    };
    const Case cases[] = {
        {"flow 0.5 twice", 0.5f, 1.0f, false, 2, 0.75f},
        {"opacity caps build-up", 1.0f, 0.5f, false, 10, 0.5f},
        {"low flow under a cap", 0.5f, 0.5f, false, 2, 0.375f},
        {"wet edges never build up", 0.5f, 1.0f, true, 5, 0.5f},
    };
    const Rect r{2, 3, 6, 7};
    for (const Case& c : cases) {
        CoverageLayer layer;
        const auto mask = solid(r, c.mask);
        for (int i = 0; i < c.stamps; ++i) layer.accumulate(r, mask, c.opacity, c.wet);
        EXPECT_FLOAT_EQ(layer.coverage_at(4, 5), c.expected) << c.name;
        EXPECT_EQ(layer.coverage_at(6, 5), 0.0f) << c.name;
    }
    // A wet stamp keeps the higher of old and new.
    CoverageLayer wet;
    wet.accumulate(r, solid(r, 0.8f), 1.0f, true);
    wet.accumulate(r, solid(r, 0.3f), 1.0f, true);
    EXPECT_FLOAT_EQ(wet.coverage_at(2, 3), 0.8f);
}

TEST(CoverageLayer, TilesOnlyWherePositiveNegativeKeysAndDirtyMarks) {
    CoverageLayer layer;
    // Straddles x = 0 and y = 64: four tiles in range, mask positive only left of x = 0.
    const Rect r{-3, 60, 5, 70};
    std::vector<float> mask(static_cast<std::size_t>(r.area()), 0.0f);
    for (std::int32_t y = r.y0; y < r.y1; ++y)
        for (std::int32_t x = r.x0; x < 0; ++x) mask[static_cast<std::size_t>((y - r.y0) * 8 + (x - r.x0))] = 1.0f;
    layer.accumulate(r, mask, 1.0f, false);
    EXPECT_EQ(layer.bounds(), r);
    EXPECT_EQ(layer.sorted_keys(), (std::vector<CoverageKey>{{-1, 0}, {-1, 1}}));
    EXPECT_EQ(layer.take_dirty(), (std::vector<CoverageKey>{{-1, 0}, {-1, 1}}));
    EXPECT_TRUE(layer.dirty().empty());

    // An all-zero mask grows the bounds but creates and marks nothing.
    const Rect far{500, 500, 510, 510};
    layer.accumulate(far, solid(far, 0.0f), 1.0f, false);
    EXPECT_EQ(layer.tile_count(), 2u);
    EXPECT_TRUE(layer.dirty().empty());
    EXPECT_EQ(layer.bounds(), r.unite(far));

    // Marking touches existing tiles only, also for a rectangle far larger than the layer.
    layer.mark_dirty({-1, 0, 1000, 1000});
    EXPECT_EQ(layer.take_dirty(), (std::vector<CoverageKey>{{-1, 0}, {-1, 1}}));
    layer.mark_dirty({-100000000, -100000000, 100000000, 100000000});
    EXPECT_EQ(layer.take_dirty().size(), 2u);
    layer.mark_dirty({0, 0, 64, 64});
    EXPECT_TRUE(layer.dirty().empty());
}

TEST(CoverageLayer, ColourIsWeightedByCoverage) {
    CoverageLayer layer(3);
    const Rect r{0, 0, 2, 1};
    const float red[3] = {1, 0, 0};
    const float blue[3] = {0, 0, 1};
    layer.accumulate(r, solid(r, 0.5f), 1.0f, false, red);
    const CoverageTile* t = layer.find({0, 0});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->color.size(), 3 * kCoverageTilePixels);
    EXPECT_FLOAT_EQ(t->color[0] / t->coverage[0], 1.0f);
    // Blue at half strength lies over the red: premultiplied source-over,
    // blue 0.5 and red 0.5 x 0.5 of coverage 0.75.
    layer.accumulate(r, solid(r, 0.5f), 1.0f, false, blue);
    EXPECT_FLOAT_EQ(t->coverage[0], 0.75f);
    EXPECT_FLOAT_EQ(t->color[0] / t->coverage[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(t->color[2] / t->coverage[0], 2.0f / 3.0f);
    // A stamp at its cap adds nothing and changes no colour.
    layer.accumulate(r, solid(r, 1.0f), 0.5f, false, red);
    EXPECT_FLOAT_EQ(t->color[2] / t->coverage[0], 2.0f / 3.0f);
}

TEST(CoverageLayer, MergeMaxAndSubset) {
    CoverageLayer a(1), b(1);
    const Rect ra{0, 0, 4, 1}, rb{2, 0, 70, 1};
    const float one[1] = {1.0f}, zero[1] = {0.0f};
    a.accumulate(ra, solid(ra, 0.6f), 1.0f, false, one);
    b.accumulate(rb, solid(rb, 0.4f), 1.0f, false, zero);
    b.accumulate({3, 0, 4, 1}, solid({3, 0, 4, 1}, 1.0f), 1.0f, false, zero);
    a.clear_dirty();
    a.merge_max(b);
    EXPECT_FLOAT_EQ(a.coverage_at(0, 0), 0.6f);
    EXPECT_FLOAT_EQ(a.coverage_at(2, 0), 0.6f);  // own value is higher
    EXPECT_FLOAT_EQ(a.coverage_at(3, 0), 1.0f);  // the other's is, with its colour
    EXPECT_FLOAT_EQ(a.find({0, 0})->color[3], 0.0f);
    EXPECT_FLOAT_EQ(a.find({0, 0})->color[2] / 0.6f, 1.0f);
    EXPECT_FLOAT_EQ(a.coverage_at(65, 0), 0.4f);  // tile copied
    EXPECT_EQ(a.bounds(), ra.unite(rb));
    EXPECT_TRUE(a.dirty().empty());

    const CoverageLayer s = a.subset({{1, 0}, {7, 7}});
    EXPECT_EQ(s.sorted_keys(), (std::vector<CoverageKey>{{1, 0}}));
    EXPECT_EQ(s.bounds(), a.bounds());
    EXPECT_EQ(s.color_channels(), 1u);
    EXPECT_TRUE(s.dirty().empty());
}

TEST(CoverageLayer, BatchEqualsStampByStampWhateverTheThreadCount) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(-150, 150), size(1, 90);
    std::uniform_real_distribution<float> val(0.0f, 1.0f);
    std::vector<Rect> rects;
    std::vector<std::vector<float>> masks, colors;
    std::vector<float> opacities;
    for (int i = 0; i < 200; ++i) {
        const int x = pos(rng), y = pos(rng), s = size(rng);
        rects.push_back({x, y, x + s, y + s});
        std::vector<float> m(static_cast<std::size_t>(s * s));
        for (float& v : m) v = val(rng) < 0.2f ? 0.0f : val(rng);
        masks.push_back(std::move(m));
        colors.push_back({val(rng), val(rng)});
        opacities.push_back(val(rng));
    }
    CoverageLayer serial(2);
    for (std::size_t i = 0; i < rects.size(); ++i)
        serial.accumulate(rects[i], masks[i], opacities[i], i % 7 == 0, colors[i]);
    auto batched = [&](int threads) {
        CoverageLayer layer(2);
        core::with_thread_count(threads, [&] {
            std::vector<CoverageStamp> stamps;
            for (std::size_t i = 0; i < rects.size(); ++i)
                stamps.push_back({rects[i], masks[i], opacities[i], i % 7 == 0, colors[i]});
            layer.accumulate_batch(stamps);
        });
        return layer;
    };
    for (int threads : {1, 16}) {
        const CoverageLayer b = batched(threads);
        ASSERT_EQ(b.sorted_keys(), serial.sorted_keys());
        EXPECT_EQ(b.bounds(), serial.bounds());
        EXPECT_EQ(std::vector<CoverageKey>(b.dirty().begin(), b.dirty().end()),
                  std::vector<CoverageKey>(serial.dirty().begin(), serial.dirty().end()));
        for (const CoverageKey& k : serial.sorted_keys()) {
            EXPECT_EQ(b.find(k)->coverage, serial.find(k)->coverage);
            EXPECT_EQ(b.find(k)->color, serial.find(k)->color);
        }
    }
}

}  // namespace
}  // namespace lf::paint
