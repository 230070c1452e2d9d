// Clipping masks and layer masks driven through the engine, the Background
// rule of a layer that gains a mask included.

#include <gtest/gtest.h>

#include "commands/layer/layer_commands_test_util.h"
#include "commands/layer/layer_mask_commands.h"

namespace lf::commands {
namespace {

using testing::document_with;
using testing::error_of;
using testing::id_of;
using testing::layer_named;
using testing::pixel_layer;
using testing::run;

using Names = std::vector<std::string>;

void open_new(Engine& e) { run(e, "file.new", {{"width", 16}, {"height", 16}}); }

TEST(LayerMask, HideAllOnTheBackgroundMakesItLayerZero) {
    Engine e;
    open_new(e);
    run(e, "layer.layerMask.hideAll");
    const doc::Layer& l = e.active()->doc().layers[0];
    EXPECT_EQ(l.name, "Layer 0");
    EXPECT_FALSE(l.locks.transparency);
    EXPECT_FALSE(l.locks.position);
    ASSERT_TRUE(l.mask);
    EXPECT_EQ(l.mask->surface, doc::LayerMask::hide_all().surface);
    EXPECT_TRUE(l.mask->enabled && l.mask->linked);
    EXPECT_EQ(l.mask->density, 1.0f);
    EXPECT_EQ(e.active()->doc().background_layer(), nullptr);
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Add Layer Mask"}));
    // What it painted is hidden.
    EXPECT_EQ(run(e, "document.pixel", {{"x", 3}, {"y", 3}}), Json({0.0, 0.0, 0.0, 0.0}));
}

TEST(LayerMask, DeletingTheBackgroundsMaskKeepsItsNameAndLocks) {
    Engine e;
    open_new(e);
    run(e, "layer.layerMask.delete");
    const doc::Layer& l = e.active()->doc().layers[0];
    EXPECT_EQ(l.name, "Background");
    EXPECT_TRUE(l.locks.transparency && l.locks.position);
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Delete Layer Mask"}));
}

TEST(LayerMask, AnUnlockedBottomLayerKeepsItsNameAndRevealAllReplacesAMask) {
    Engine e;
    doc::Layer bottom = pixel_layer("Base");
    bottom.locks.transparency = true;  // position unlocked: not a Background layer
    bottom.mask = doc::LayerMask::hide_all();
    testing::open(e, document_with({std::move(bottom)}));
    run(e, "layer.layerMask.revealAll");
    const doc::Layer& l = e.active()->doc().layers[0];
    EXPECT_EQ(l.name, "Base");
    EXPECT_TRUE(l.locks.transparency);
    EXPECT_EQ(l.mask->surface, doc::LayerMask::reveal_all().surface);
}

TEST(LayerMask, RevealSelectionCopiesTheSelectionEdgesIncluded) {
    Engine e;
    doc::Document d = document_with({pixel_layer("A")});
    raster::Surface selection(color::kGray8);
    selection.fill_rect({2, 2, 10, 10}, std::vector<float>{1.0f});
    selection.set_pixel_f32(10, 5, std::vector<float>{128.0f / 255});
    d.selection = selection;
    testing::open(e, std::move(d));
    run(e, "layer.layerMask.revealSelection");
    const doc::Layer& l = *layer_named(e, "A");
    ASSERT_TRUE(l.mask);
    EXPECT_EQ(l.mask->surface, selection);
    EXPECT_TRUE(e.active()->doc().selection.has_value());
    // No selection: unavailable, and refused when run directly.
    Engine bare;
    testing::open(bare, document_with({pixel_layer("A")}));
    EXPECT_EQ(error_of(bare, "layer.layerMask.revealSelection"),
              "command `layer.layerMask.revealSelection` is not available right now: no selection");
    EXPECT_EQ(run_layer_mask_reveal_selection(bare, Json::object()).error().message(), "no selection");
}

TEST(LayerMask, AnyLayerKindTakesAMaskAndMissingLayersAreRefused) {
    Engine e;
    doc::Layer group = doc::Layer::create_group("G");
    testing::open(e, document_with({pixel_layer("A"), std::move(group)}));
    run(e, "layer.layerMask.hideAll", {{"layer", id_of(e, "G")}});
    EXPECT_TRUE(layer_named(e, "G")->mask.has_value());
    const std::string before = testing::fingerprint(e);
    EXPECT_EQ(error_of(e, "layer.layerMask.revealAll", {{"layer", 99999999}}), "no such layer LayerId(99999999)");
    EXPECT_EQ(testing::fingerprint(e), before);
}

TEST(ClippingMask, SetsAndClearsTheFlagWithoutPositionChecks) {
    Engine e;
    testing::open(e, document_with({pixel_layer("A"), pixel_layer("B")}));
    run(e, "layer.createClippingMask", {{"layer", id_of(e, "A")}});
    EXPECT_TRUE(layer_named(e, "A")->clipped);
    run(e, "layer.releaseClippingMask");
    EXPECT_FALSE(layer_named(e, "B")->clipped);
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Create Clipping Mask", "Release Clipping Mask"}));
    EXPECT_EQ(e.active()->active_layer, id_of(e, "B"));
}

}  // namespace
}  // namespace lf::commands
