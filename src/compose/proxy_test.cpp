#include "compose/proxy.h"

#include <gtest/gtest.h>

#include "raster/surface_fingerprint.h"

namespace lf::compose {
namespace {

raster::Surface dot(std::int32_t x, std::int32_t y) {
    raster::Surface s(color::kRgba8);
    const float red[] = {1, 0, 0, 1};
    s.set_pixel_f32(x, y, red);
    return s;
}

float alpha_at(const raster::Surface& s, std::int32_t x, std::int32_t y) {
    std::vector<float> v(s.channel_count());
    s.pixel_f32(x, y, v);
    return v.back();
}

doc::Layer raster_layer(std::int32_t x, std::int32_t y) {
    return doc::Layer::create("pixels", doc::RasterContent{dot(x, y)});
}

doc::Layer adjustment_layer() { return doc::Layer::create("invert", doc::AdjustmentContent{doc::Invert{}}); }

TEST(ReducedPreviewCopy, CanvasAndEverySurfaceReduced) {
    doc::Document d = doc::Document::new_empty("big", 10001, 7000, color::ColorMode::Rgb, color::SampleType::U8);
    doc::Layer masked = raster_layer(8, 4);
    masked.mask = doc::LayerMask::hide_all();
    const float one[] = {1.0f};
    masked.mask->surface.set_pixel_f32(12, 8, one);
    doc::Layer board = doc::Layer::create_group("board", doc::LayerList{raster_layer(20, 40), adjustment_layer()});
    board.content_as<doc::GroupContent>()->artboard = doc::Artboard{{0, 0, 1001, 1001}, {}, ""};
    d.layers.push_back(masked);
    d.layers.push_back(board);
    doc::Channel ch;
    ch.surface.set_pixel_f32(40, 0, one);
    d.channels.push_back(ch);
    d.selection = raster::Surface(color::kGray8);
    d.selection->set_pixel_f32(0, 4, one);

    const doc::Document r = reduced_preview_copy(d, 4);
    EXPECT_EQ(r.size, (doc::CanvasSize{2501, 1750}));
    const auto& px = std::get<doc::RasterContent>(r.layers[0].content).surface;
    EXPECT_EQ(px.content_bounds(), (geom::Rect{2, 1, 3, 2}));
    EXPECT_EQ(r.layers[0].mask->surface.content_bounds(), (geom::Rect{3, 2, 4, 3}));
    const doc::Layer& g = r.layers[1];
    EXPECT_EQ(g.content_as<doc::GroupContent>()->artboard->rect, (geom::Rect{0, 0, 251, 251}));
    EXPECT_EQ(std::get<doc::RasterContent>(g.children()[0].content).surface.content_bounds(),
              (geom::Rect{5, 10, 6, 11}));
    EXPECT_TRUE(g.children()[1].is_adjustment());
    EXPECT_EQ(r.channels[0].surface.content_bounds(), (geom::Rect{10, 0, 11, 1}));
    EXPECT_EQ(alpha_at(*r.selection, 0, 1), 1.0f);

    // The source is untouched; ids and names stay.
    EXPECT_EQ(d.size.width, 10001);
    EXPECT_EQ(std::get<doc::RasterContent>(d.layers[0].content).surface.content_bounds(), (geom::Rect{8, 4, 9, 5}));
    EXPECT_EQ(r.layers[0].id, d.layers[0].id);

    const doc::Document two = reduced_preview_copy(d, 2);
    EXPECT_EQ(two.layers[1].content_as<doc::GroupContent>()->artboard->rect, (geom::Rect{0, 0, 501, 501}));
}

TEST(ReducedPreviewCopy, FactorsBelowTwoAreAPlainCopy) {
    doc::Document d = doc::Document::new_empty("d", 300, 200, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(raster_layer(5, 5));
    for (std::uint32_t f : {0u, 1u}) {
        const doc::Document r = reduced_preview_copy(d, f);
        EXPECT_EQ(r.size, d.size);
        EXPECT_EQ(raster::surface_fingerprint(std::get<doc::RasterContent>(r.layers[0].content).surface),
                  raster::surface_fingerprint(std::get<doc::RasterContent>(d.layers[0].content).surface));
    }
    // An off-grid pixel vanishes at factor 4: (1, 1) samples (4, 4).
    EXPECT_TRUE(std::get<doc::RasterContent>(reduced_preview_copy(d, 4).layers[0].content)
                    .surface.content_bounds()
                    .is_empty());
}

TEST(ProxyEligible, EnabledEffectsOrVectorMasksAtAnyDepth) {
    doc::Document d = doc::Document::new_empty("d", 10, 10, color::ColorMode::Rgb, color::SampleType::U8);
    EXPECT_TRUE(proxy_eligible(d));
    doc::Layer styled = raster_layer(1, 1);
    styled.effects.items.push_back(doc::DropShadow{});
    doc::Layer deep = doc::Layer::create_group("a", doc::LayerList{doc::Layer::create_group("b", doc::LayerList{styled})});
    d.layers.push_back(deep);
    EXPECT_FALSE(proxy_eligible(d));

    d.edit_layer_at(std::vector<std::size_t>{0, 0, 0}, [](doc::Layer& l) { l.effects.enabled = false; });
    EXPECT_TRUE(proxy_eligible(d));
    d.edit_layer_at(std::vector<std::size_t>{0, 0, 0}, [](doc::Layer& l) {
        l.effects.enabled = true;
        doc::set_effect_enabled(l.effects.items[0], false);
    });
    EXPECT_TRUE(proxy_eligible(d));

    doc::Layer vm = raster_layer(0, 0);
    vm.vector_mask = doc::VectorMask{};
    vm.vector_mask->enabled = false;
    d.layers.push_back(vm);
    EXPECT_TRUE(proxy_eligible(d));
    d.edit_layer_at(std::vector<std::size_t>{1}, [](doc::Layer& l) { l.vector_mask->enabled = true; });
    EXPECT_FALSE(proxy_eligible(d));
}

TEST(CopiesWithoutAdjustments, DropsAdjustmentLayersKeepsOrder) {
    EXPECT_TRUE(copies_without_adjustments(doc::LayerList{adjustment_layer(), adjustment_layer()}).empty());
    doc::Layer a = raster_layer(0, 0), b = raster_layer(1, 1);
    a.name = "a";
    b.name = "b";
    doc::Layer group = doc::Layer::create_group("g", doc::LayerList{adjustment_layer(), raster_layer(2, 2)});
    const doc::LayerList out = copies_without_adjustments(doc::LayerList{a, adjustment_layer(), group, b});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].name, "a");
    EXPECT_EQ(out[1].name, "g");
    EXPECT_EQ(out[1].children().size(), 2u);  // only the list itself is filtered
    EXPECT_EQ(out[2].name, "b");
}

}  // namespace
}  // namespace lf::compose
