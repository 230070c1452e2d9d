// Frame from Layers: group the selected layers, mask the group to their
// pixels' rectangle, one undo step.

#include <gtest/gtest.h>

#include "commands/layer/layer_commands_test_util.h"

namespace lf::commands {
namespace {

using testing::document_with;
using testing::error_of;
using testing::filled_layer;
using testing::id_of;
using testing::layer_named;
using testing::pixel_layer;
using testing::run;
using testing::top_names;

using Names = std::vector<std::string>;

TEST(FrameFromLayers, MasksTheNewGroupToThePixelsRectangle) {
    Engine e;
    testing::open(e, document_with({pixel_layer("bottom"), filled_layer("a", {10, 20, 60, 40}, {1, 0, 0, 1}),
                                    filled_layer("b", {30, 50, 110, 70}, {0, 1, 0, 1})}));
    const std::string before = testing::fingerprint(e);
    testing::select_layers(e, {id_of(e, "a"), id_of(e, "b")}, id_of(e, "b"));
    const Json r = run(e, "layer.new.frameFromLayers", {{"name", "Frame"}, {"layer", id_of(e, "bottom")}});
    const doc::Layer& group = *layer_named(e, "Frame");
    EXPECT_EQ(r, Json({{"layer", group.id}, {"frame", {10, 20, 100, 50}}}));
    EXPECT_EQ(top_names(e), Names({"bottom", "Frame"}));
    EXPECT_EQ(testing::names_of(group.children()), Names({"a", "b"}));
    ASSERT_TRUE(group.mask);
    const raster::Surface& m = group.mask->surface;
    EXPECT_EQ(m.default_pixel_f32(), std::vector<float>{0.0f});
    float v[1];
    for (const auto& [x, y, want] : {std::tuple{10, 20, 1.0f}, {109, 69, 1.0f}, {9, 20, 0.0f}, {110, 69, 0.0f}, {50, 70, 0.0f}}) {
        m.pixel_f32(x, y, v);
        EXPECT_EQ(v[0], want) << x << "," << y;
    }
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Frame from Layers"}));
    run(e, "edit.undo");
    EXPECT_EQ(testing::fingerprint(e), before);
    EXPECT_FALSE(e.active()->history.can_undo());
}

TEST(FrameFromLayers, LayersWithoutPixelsGetTheWholeCanvas) {
    Engine e;
    testing::open(e, document_with({doc::Layer::create("empty", doc::RasterContent{})}));
    const Json r = run(e, "layer.new.frameFromLayers");
    EXPECT_EQ(r["frame"], Json({0, 0, 64, 64}));
    EXPECT_EQ(layer_named(e, "Group 1")->mask->surface.content_bounds(), (geom::Rect{0, 0, 64, 64}));
}

TEST(FrameFromLayers, UnavailableWithoutASelectedLayer) {
    Engine e;
    EXPECT_EQ(error_of(e, "layer.new.frameFromLayers"),
              "command `layer.new.frameFromLayers` is not available right now: no document open");
    testing::open(e, document_with({}));
    EXPECT_EQ(error_of(e, "layer.new.frameFromLayers"),
              "command `layer.new.frameFromLayers` is not available right now: no layer selected");
}

}  // namespace
}  // namespace lf::commands
