#include "compose/effects_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "color/cmyk_transforms.h"
#include "compose/composite.h"
#include "compose/context.h"
#include "compose/effect_inputs.h"
#include "doc/path_test_util.h"
#include "vector/coverage.h"

namespace lf::compose {
namespace {

raster::Surface square_surface(const geom::Rect& r, color::PixelFormat f = color::kRgbaF32) {
    raster::Surface s(f);
    const float v[4] = {0.2f, 0.6f, 0.4f, 1};
    s.fill_rect(r, v);
    return s;
}

doc::Layer shadowed_layer(const geom::Rect& square = {20, 20, 60, 60}) {
    doc::Layer l = doc::Layer::create("fx", doc::RasterContent{square_surface(square)});
    l.effects.items.push_back(doc::DropShadow{});
    return l;
}

struct Fixture : ::testing::Test {
    doc::Document doc = doc::Document::new_empty("fx", 100, 80, color::ColorMode::Rgb, color::SampleType::U8);
    void SetUp() override { EffectsCache::purge(); }
    void TearDown() override { set_effects_cache_budget_mb(kDefaultEffectsCacheBytes >> 20); }

    EffectsEntryPtr render(const doc::Layer& layer) {
        PatternCache patterns(doc.patterns);
        const CompositeCtx ctx = CompositeCtx::for_document(doc, patterns);
        return EffectsCache::render(layer, ctx);
    }
};

using EffectsCacheTest = Fixture;

TEST_F(EffectsCacheTest, HitsAndMissesThroughTheCounters) {
    const auto layer = shadowed_layer();
    const auto s0 = EffectsCache::stats();
    const auto first = render(layer);
    ASSERT_TRUE(first);
    EXPECT_EQ(EffectsCache::stats().renders - s0.renders, 1u);
    // The region is the layer's bounds grown by the outset (5 + 5 + 2), on the canvas grown alike.
    EXPECT_EQ(first->maps.region, (geom::Rect{8, 8, 72, 72}));
    EXPECT_EQ(first->bytes, first->maps.byte_estimate());
    EXPECT_EQ(EffectsCache::stats().total, first->bytes);

    // Chunks of one call hit the call's own map, later calls the process-wide cache.
    PatternCache patterns(doc.patterns);
    const CompositeCtx ctx = CompositeCtx::for_document(doc, patterns);
    EXPECT_EQ(EffectsCache::render(layer, ctx), first);
    EXPECT_EQ(EffectsCache::render(layer, ctx), first);
    auto s1 = EffectsCache::stats();
    EXPECT_EQ(s1.renders - s0.renders, 1u);
    EXPECT_EQ(s1.hits - s0.hits, 1u);
    EXPECT_EQ(s1.call_hits - s0.call_hits, 1u);

    // Any change of the global light renders again.
    doc.global_light.angle += 0.001f;
    EXPECT_NE(render(layer), first);
    EXPECT_EQ(EffectsCache::stats().renders - s1.renders, 1u);

    // Renaming the layer is no change of appearance; its opacity is.
    auto renamed = layer;
    renamed.name = "other";
    doc.global_light.angle -= 0.001f;
    EXPECT_EQ(render(renamed), first);
    auto faded = layer;
    faded.opacity = 0.5f;
    EXPECT_NE(render(faded), first);

    const auto counted = EffectsCache::stats().total;
    EXPECT_EQ(EffectsCache::purge(), counted);
    EXPECT_EQ(EffectsCache::stats().entries, 0u);
    EXPECT_EQ(EffectsCache::purge(), 0u);
}

TEST_F(EffectsCacheTest, PixelsWrittenInPlaceMissTheCache) {
    // The layer's surface is the tile's only holder: a write changes the tile
    // in place, at the same address, under a new serial.
    auto layer = shadowed_layer();
    const auto first = render(layer);
    auto& surface = layer.content_as<doc::RasterContent>()->surface;
    const auto* block = surface.tiles.begin()->second.get();
    const float clear[4] = {0, 0, 0, 0};
    surface.fill_rect({20, 20, 40, 60}, clear);
    ASSERT_EQ(surface.tiles.begin()->second.get(), block);
    const auto second = render(layer);
    EXPECT_NE(second, first);
    EXPECT_NE(second->maps.shape, first->maps.shape);
}

TEST_F(EffectsCacheTest, KeyHoldsTheCmykProfileAndPatternPixels) {
    const auto layer = shadowed_layer();
    const auto with_profile = [&](std::uint64_t fingerprint) {
        auto t = std::make_shared<color::CmykTransforms>();
        t->fingerprint = fingerprint;
        return color::with_thread_cmyk_transform(t, [&] { return render(layer); });
    };
    const auto a = with_profile(11);
    EXPECT_NE(with_profile(12), a);
    EXPECT_EQ(with_profile(11), a);
    EXPECT_NE(render(layer), a);  // no document profile at all

    // A bevel texture reads the pattern's pixels: redefining the pattern under
    // the same id must give new maps.
    doc::DocumentPattern p;
    p.id = "tex";
    p.name = "Texture";
    p.width = p.height = 8;
    p.surface = raster::Surface(color::kRgbaF32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const float v[4] = {(x % 2) * 1.0f, 0, 0, 1};
            p.surface.set_pixel_f32(x, y, v);
        }
    doc.patterns = {p};
    auto textured = shadowed_layer();
    doc::BevelEmboss b;
    b.bevel.texture = doc::BevelTexture{"Texture", "tex", 1, 1, false, true, {0, 0}};
    textured.effects.items = {b};
    const auto before = render(textured);
    EXPECT_EQ(render(textured), before);
    const float white[4] = {1, 1, 1, 1};
    doc.patterns[0].surface = raster::Surface(color::kRgbaF32);
    doc.patterns[0].surface.fill_rect({0, 0, 8, 8}, white);
    const auto after = render(textured);
    EXPECT_NE(after, before);
    EXPECT_NE(after->maps.maps[0][0], before->maps.maps[0][0]);
}

TEST_F(EffectsCacheTest, BudgetEvictsOldestButNeverTheCurrentKey) {
    set_effects_cache_budget_mb(1);
    EXPECT_EQ(effects_cache_budget_bytes(), 1u << 20);
    set_effects_cache_budget_mb(0);
    EXPECT_EQ(effects_cache_budget_bytes(), 1u << 20);
    doc = doc::Document::new_empty("big", 600, 600, color::ColorMode::Rgb, color::SampleType::U8);
    std::vector<doc::Layer> layers;
    for (int i = 0; i < 3; ++i) layers.push_back(shadowed_layer({10, 10, 500, 500}));
    const auto s0 = EffectsCache::stats();
    std::vector<EffectsEntryPtr> held;
    for (const auto& l : layers) {
        held.push_back(render(l));
        ASSERT_GT(held.back()->bytes, 1u << 20);
        EXPECT_EQ(EffectsCache::stats().entries, 1u);  // only the newest stays
        EXPECT_EQ(EffectsCache::stats().total, held.back()->bytes);
    }
    EXPECT_EQ(EffectsCache::stats().evictions - s0.evictions, 2u);
    // Results already handed out stay valid; the evicted key renders again.
    EXPECT_FALSE(held[0]->maps.shape.empty());
    render(layers[0]);
    EXPECT_EQ(EffectsCache::stats().renders - s0.renders, 4u);
}

TEST_F(EffectsCacheTest, NoCacheRendersEveryTimeAndStoresNothing) {
    const auto layer = shadowed_layer();
    ::setenv("LUMENFORGE_FX_NOCACHE", "", 1);
    const auto s0 = EffectsCache::stats();
    PatternCache patterns(doc.patterns);
    const CompositeCtx ctx = CompositeCtx::for_document(doc, patterns);
    const auto a = EffectsCache::render(layer, ctx);
    const auto b = EffectsCache::render(layer, ctx);
    ::unsetenv("LUMENFORGE_FX_NOCACHE");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->maps.shape, b->maps.shape);
    const auto s1 = EffectsCache::stats();
    EXPECT_EQ(s1.renders - s0.renders, 2u);
    EXPECT_EQ(s1.total, 0u);
    EXPECT_EQ(s1.entries, 0u);
}

TEST_F(EffectsCacheTest, ConcurrentCallersShareOneRender) {
    const auto layer = shadowed_layer();
    const auto s0 = EffectsCache::stats();
    std::vector<EffectsEntryPtr> got(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { got[i] = render(layer); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(EffectsCache::stats().renders - s0.renders, 1u);
    for (const auto& g : got) EXPECT_EQ(g, got[0]);
}

TEST_F(EffectsCacheTest, EmptyRegionStillGetsAResult) {
    doc::Layer empty = doc::Layer::create("empty", doc::RasterContent{});
    empty.effects.items.push_back(doc::DropShadow{});
    const auto r = render(empty);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->maps.region, (geom::Rect{0, 0, 0, 0}));
    EXPECT_EQ(EffectsCache::stats().entries, 1u);
}

TEST_F(EffectsCacheTest, CompositesRenderEachLayerOnceAcrossChunksAndCalls) {
    auto layer = shadowed_layer();
    auto& ds = std::get<doc::DropShadow>(layer.effects.items[0]).shadow;
    ds.common = {true, color::BlendMode::Normal, 1};
    ds.use_global_light = false;
    ds.angle = 180;  // cast to the right
    ds.distance = 6;
    ds.size = 1;
    doc.layers.push_back(layer);
    const auto s0 = EffectsCache::stats();
    const auto out = composite_document(doc, doc.canvas_rect(), 32);  // many chunks
    const auto px = [&](int x, int y) { return out.pixels[static_cast<std::size_t>(y * 100 + x)]; };
    EXPECT_EQ(px(63, 40)[3], 1.0f);  // the shadow beyond the layer's right edge
    EXPECT_EQ(px(63, 40)[0], 0.0f);
    EXPECT_EQ(px(67, 40)[3], 0.0f);
    EXPECT_EQ(EffectsCache::stats().renders - s0.renders, 1u);
    const auto again = composite_document(doc, doc.canvas_rect(), 32);
    EXPECT_EQ(again.pixels, out.pixels);
    EXPECT_EQ(EffectsCache::stats().renders - s0.renders, 1u);
    EXPECT_GE(EffectsCache::stats().hits - s0.hits, 1u);
}

TEST(EffectInputs, AppearanceHashAndSourceAlpha) {
    const auto hash = [](const doc::Layer& l) {
        core::SipHasher13 h;
        hash_appearance(l, h);
        return h.finish();
    };
    auto layer = shadowed_layer();
    const auto base = hash(layer);
    auto renamed = layer;
    renamed.name = "x";
    EXPECT_EQ(hash(renamed), base);
    auto masked = layer;
    masked.mask = doc::LayerMask::reveal_all();
    const auto with_mask = hash(masked);
    EXPECT_NE(with_mask, base);
    masked.mask->feather = 2;
    EXPECT_NE(hash(masked), with_mask);
    auto restyled = layer;
    std::get<doc::DropShadow>(restyled.effects.items[0]).shadow.size = 6;
    EXPECT_NE(hash(restyled), base);

    // A filled rectangle shape without a stroke: the path's coverage where its
    // raster is empty, the raster's alpha where it is opaque.
    doc::ShapeContent shape;
    shape.path = doc::test::rect_path(4.5, 4.25, 15.5, 12.75);
    shape.fill = doc::Fill{doc::SolidFill{color::Color::rgb(1, 0, 0)}};
    shape.cache = raster::Surface(color::kRgba8);
    doc::Layer sl = doc::Layer::create("shape", shape);
    const geom::Rect rect{0, 0, 20, 16};
    auto d = doc::Document::new_empty("s", 20, 16, color::ColorMode::Rgb, color::SampleType::U8);
    PatternCache patterns(d.patterns);
    const CompositeCtx ctx = CompositeCtx::for_document(d, patterns);
    const auto expect = vector::path_coverage(shape.path, rect);
    const auto got = effect_source_alpha(sl, rect, ctx);
    ASSERT_EQ(got.size(), expect.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], expect[i] >= 0.999f ? 1.0f : expect[i]);
    sl.content_as<doc::ShapeContent>()->cache = square_surface(rect, color::kRgba8);
    for (float v : effect_source_alpha(sl, rect, ctx)) EXPECT_EQ(v, 1.0f);
}

TEST(EffectInputs, HiddenBaseHidesItsClippingRun) {
    doc::LayerList layers;
    auto base = doc::Layer::create("base", doc::RasterContent{square_surface({0, 0, 10, 10})});
    base.visible = false;
    auto clipped = shadowed_layer({0, 0, 10, 10});
    clipped.clipped = true;
    layers.push_back(base);
    layers.push_back(clipped);
    std::vector<const doc::Layer*> out;
    collect_layers_with_effects(layers, {0, 0, 100, 100}, 0, out);
    EXPECT_TRUE(out.empty());
    layers.edit(0, [](doc::Layer& l) { l.visible = true; });
    collect_layers_with_effects(layers, {0, 0, 100, 100}, 0, out);
    EXPECT_EQ(out.size(), 1u);
}

}  // namespace
}  // namespace lf::compose
