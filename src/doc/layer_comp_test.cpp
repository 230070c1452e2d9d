#include "doc/layer_comp.h"

#include <gtest/gtest.h>

#include "doc/document.h"

namespace lf::doc {
namespace {

TEST(LayerComp, CaptureRecordsPositionsByContent) {
    Document doc = Document::new_empty("c", 300, 300, color::ColorMode::Rgb, color::SampleType::U8);
    raster::Surface painted(color::kRgba8);
    const float px[] = {1, 0, 0, 1};
    painted.set_pixel_f32(40, 30, px);
    painted.set_pixel_f32(90, 70, px);
    Layer inner = Layer::create("pixels", RasterContent{painted});
    inner.opacity = 0.5f;
    inner.blend = color::BlendMode::Screen;
    inner.effects.items = {*new_effect("satin")};
    const LayerId group = doc.insert_layer(std::nullopt, Layer::create_group("plain", LayerList{inner}));
    Layer empty = Layer::create("empty", RasterContent{raster::Surface(color::kRgba8)});
    empty.visible = false;
    doc.insert_layer(std::nullopt, empty);
    Layer board = Layer::create_group("board");
    board.content_as<GroupContent>()->artboard = Artboard{{-20, 15, 100, 100}, {}, ""};
    doc.insert_layer(std::nullopt, board);
    doc.insert_layer(std::nullopt, Layer::create("fill", FillContent{}));
    ShapeContent shape;
    shape.cache = painted;
    doc.insert_layer(std::nullopt, Layer::create("shape", shape));
    doc.insert_layer(std::nullopt, Layer::create("no cache", TextContent{}));

    const auto states = doc.capture_comp_states();
    ASSERT_EQ(states.size(), 7u);
    EXPECT_EQ(states[0].layer, group);
    EXPECT_FALSE(states[0].position);  // a plain group has no bounds
    EXPECT_EQ(states[1].position, (std::array<std::int32_t, 2>{40, 30}));
    EXPECT_EQ(states[1].appearance, (CompAppearance{inner.effects, 0.5f, 1.0f, color::BlendMode::Screen}));
    EXPECT_FALSE(states[2].position);  // nothing painted
    EXPECT_FALSE(states[2].visible);
    EXPECT_EQ(states[3].position, (std::array<std::int32_t, 2>{-20, 15}));
    EXPECT_FALSE(states[4].position);
    EXPECT_EQ(states[5].position, (std::array<std::int32_t, 2>{40, 30}));
    EXPECT_FALSE(states[6].position);
}

TEST(LayerComp, MissingLayersFollowDeletionAndUndo) {
    Document doc = Document::new_empty("c", 10, 10, color::ColorMode::Rgb, color::SampleType::U8);
    const LayerId a = doc.insert_layer(std::nullopt, Layer::create("a", RasterContent{}));
    const LayerId b = doc.insert_layer(std::nullopt, Layer::create_group("g", LayerList{Layer::create("b", RasterContent{})}));
    const LayerId inner = doc.layer(b)->children()[0].id;
    LayerComp comp;
    comp.states = doc.capture_comp_states();
    EXPECT_TRUE(comp.missing_layers(doc).empty());

    const Document before = doc;  // the history step
    doc.remove_layer(inner);
    EXPECT_EQ(comp.missing_layers(doc), std::vector<LayerId>{inner});
    doc.remove_layer(a);
    EXPECT_EQ(comp.missing_layers(doc), (std::vector<LayerId>{a, inner}));
    doc = before;  // undo
    EXPECT_TRUE(comp.missing_layers(doc).empty());
}

}  // namespace
}  // namespace lf::doc
