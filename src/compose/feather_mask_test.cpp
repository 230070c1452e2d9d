#include "compose/feather_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "doc/path_test_util.h"
#include "vector/coverage.h"

namespace lf::compose {
namespace {

doc::Layer layer_with_mask(float feather, float density = 1, float default_value = 0) {
    doc::Layer l = doc::Layer::create("masked", doc::RasterContent{});
    doc::LayerMask m;
    m.surface = raster::Surface::filled(color::kGray8, {default_value});
    m.surface.fill_rect({10, 10, 20, 20}, std::vector<float>{1.0f});
    m.feather = feather;
    m.density = density;
    l.mask = m;
    return l;
}

doc::VectorMask rect_mask(double x0, double y0, double x1, double y1, float feather) {
    doc::VectorMask vm;
    vm.path = doc::test::rect_path(x0, y0, x1, y1);
    vm.feather = feather;
    return vm;
}

float at(const raster::Surface& s, int x, int y) {
    float v = -1;
    s.pixel_f32(x, y, std::span<float>(&v, 1));
    return v;
}

TEST(FeatherMask, WhichMasksGetASurface) {
    EXPECT_FALSE(layer_mask_surface(layer_with_mask(0), {0, 0, 64, 64}));
    EXPECT_FALSE(layer_mask_surface(layer_with_mask(-3), {0, 0, 64, 64}));
    EXPECT_FALSE(layer_mask_surface(layer_with_mask(std::numeric_limits<float>::quiet_NaN()), {0, 0, 64, 64}));
    auto disabled = layer_with_mask(5);
    disabled.mask->enabled = false;
    EXPECT_FALSE(layer_mask_surface(disabled, {0, 0, 64, 64}));

    // An unfeathered vector mask still yields its coverage, unblurred.
    doc::Layer l = doc::Layer::create("v", doc::RasterContent{});
    l.vector_mask = rect_mask(4.5, 4, 20, 12.25, 0);
    const geom::Rect region{0, 0, 32, 32};
    const auto s = layer_mask_surface(l, region);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->format.mode, color::ColorMode::Grayscale);
    EXPECT_EQ(s->format.sample, color::SampleType::F32);
    EXPECT_FALSE(s->format.alpha);
    EXPECT_EQ(s->read_f32(region), vector::vector_mask_coverage(*l.vector_mask, region));
}

TEST(FeatherMask, FeatherAmounts) {
    const std::pair<float, float> cases[] = {{1e9f, 1000}, {std::numeric_limits<float>::infinity(), 0},
                                             {std::numeric_limits<float>::quiet_NaN(), 0}, {-2, 0}, {5, 5}};
    for (auto [in, out] : cases) EXPECT_EQ(feather_amount(in), out) << in;
}

TEST(FeatherMask, BlurRadiusAndMass) {
    // feather 1: radius floor(sqrt(5)) / 2 = 1; three passes reach 3 pixels.
    std::vector<float> line(21, 0.0f);
    line[10] = 1;
    feather_blur(line, 21, 1, 1.0f);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(line[i] > 0, std::abs(i - 10) <= 3) << i;
    EXPECT_NEAR(std::accumulate(line.begin(), line.end(), 0.0f), 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(line[9], line[11]);

    // feather 0.4: radius floor(sqrt(1.64)) / 2 = 0, nothing changes.
    std::vector<float> spike(9, 0.0f);
    spike[4] = 1;
    const auto before = spike;
    feather_blur(spike, 3, 3, 0.4f);
    EXPECT_EQ(spike, before);

    // Ends repeat the end value: a bright first sample spreads only inwards
    // and a constant field stays constant.
    std::vector<float> flat(50 * 7, 0.25f);
    feather_blur(flat, 50, 7, 12.0f);
    for (float v : flat) EXPECT_NEAR(v, 0.25f, 1e-6);
}

TEST(FeatherMask, RasterDefaultDensityAndReach) {
    // Hiding default 0, density 0.5: far away 1 - 0.5 * (1 - 0) = 0.5.
    const auto l = layer_with_mask(5, 0.5f, 0);
    const auto s = layer_mask_surface(l, {0, 0, 300, 300});
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->default_pixel_f32()[0], 0.5f);
    EXPECT_FLOAT_EQ(at(*s, 200, 200), 0.5f);
    EXPECT_GT(at(*s, 15, 15), at(*s, 10, 15));  // brightest in the middle of the square
    EXPECT_GT(at(*s, 10, 15), at(*s, 8, 15));
    EXPECT_GT(at(*s, 8, 15), 0.5f);  // feathered outwards
    EXPECT_FLOAT_EQ(at(*s, 40, 15), 0.5f);
    // Nothing is computed beyond the content grown by ceil(3 * 5) + 2 = 17.
    const auto tb = s->tile_bounds();
    EXPECT_EQ(tb, (geom::Rect{0, 0, 256, 256}));
}

TEST(FeatherMask, CacheFollowsTileIdentityNotAddress) {
    auto l = layer_with_mask(2);
    const geom::Rect region{0, 0, 40, 40};
    const auto before = feather_mask_cache_stats();
    const auto a = layer_mask_surface(l, region);
    const auto b = layer_mask_surface(l, region);
    auto stats = feather_mask_cache_stats();
    EXPECT_EQ(stats.misses - before.misses, 1u);
    EXPECT_EQ(stats.hits - before.hits, 1u);
    EXPECT_EQ(a->read_f32(region), b->read_f32(region));

    // The mask's only holder writes a pixel: the tile is changed in place (the
    // same block at the same address) but gets a new serial, so the stale
    // entry must not be served.
    const auto* block = l.mask->surface.tiles.begin()->second.get();
    const float white = 1.0f;
    l.mask->surface.set_pixel_f32(30, 30, std::span<const float>(&white, 1));
    ASSERT_EQ(l.mask->surface.tiles.begin()->second.get(), block);
    const auto c = layer_mask_surface(l, region);
    EXPECT_EQ(feather_mask_cache_stats().misses - before.misses, 2u);
    EXPECT_GT(at(*c, 30, 30), at(*a, 30, 30));

    // Off and on again: the old entry answers.
    l.mask->enabled = false;
    l.mask->enabled = true;
    const auto hits = feather_mask_cache_stats().hits;
    layer_mask_surface(l, region);
    EXPECT_EQ(feather_mask_cache_stats().hits, hits + 1);
}

TEST(FeatherMask, SixtyFifthLayerEvictsLeastRecentlyUsed) {
    std::vector<doc::Layer> layers;
    for (int i = 0; i < 65; ++i) layers.push_back(layer_with_mask(1));
    const geom::Rect region{0, 0, 24, 24};
    for (int i = 0; i < 64; ++i) layer_mask_surface(layers[i], region);
    layer_mask_surface(layers[0], region);   // 0 is now the most recent; 1 the least
    layer_mask_surface(layers[64], region);  // evicts 1
    EXPECT_EQ(feather_mask_cache_stats().entries, kFeatherMaskCacheEntries);
    auto s = feather_mask_cache_stats();
    layer_mask_surface(layers[0], region);
    EXPECT_EQ(feather_mask_cache_stats().hits, s.hits + 1);
    layer_mask_surface(layers[1], region);
    EXPECT_EQ(feather_mask_cache_stats().misses, s.misses + 1);
}

}  // namespace
}  // namespace lf::compose
