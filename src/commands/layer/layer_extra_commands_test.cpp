// The smaller Layer menu commands: Layer From Background, layer styles,
// effects and mask switches, showing and hiding, deleting hidden or empty
// layers and rasterizing generated content.

#include <gtest/gtest.h>

#include "compose/composite.h"
#include "commands/layer/layer_commands_test_util.h"
#include "commands/layer/layer_extra_commands.h"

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

std::string unavailable(std::string_view id, std::string_view why) {
    return fmt::format("command `{}` is not available right now: {}", id, why);
}

doc::Layer with_shadow(doc::Layer l) {
    l.effects.items.push_back(doc::DropShadow{});
    return l;
}

TEST(LayerFromBackground, UnlocksAndRenamesTheBackgroundOnce) {
    Engine e;
    run(e, "file.new", {{"width", 8}, {"height", 8}});
    run(e, "layer.new.layer");
    const doc::LayerId bg = id_of(e, "Background");
    EXPECT_EQ(run(e, "layer.new.layerFromBackground"), Json({{"layer", bg}}));
    const doc::Layer& l = *e.active()->doc().layer(bg);
    EXPECT_EQ(l.name, "Layer 0");
    EXPECT_FALSE(l.locks.transparency || l.locks.position);
    EXPECT_EQ(e.active()->active_layer, bg);
    EXPECT_EQ(testing::history_of(e).back(), "Layer From Background");
    run(e, "layer.arrange.bringToFront");  // no longer pinned to the bottom
    EXPECT_EQ(top_names(e), Names({"Layer 1", "Layer 0"}));
    EXPECT_EQ(error_of(e, "layer.new.layerFromBackground"),
              unavailable("layer.new.layerFromBackground", "the document has no Background layer"));
    EXPECT_EQ(run_layer_from_background(e, Json::object()).error().message(), "the document has no Background layer");
}

TEST(LayerStyle, CopiedInOneDocumentPastedInAnother) {
    Engine e;
    doc::Layer styled = with_shadow(pixel_layer("Styled"));
    styled.blend = color::BlendMode::Screen;
    styled.fill_opacity = 0.25f;
    styled.opacity = 0.5f;
    testing::open(e, document_with({std::move(styled)}));
    EXPECT_EQ(error_of(e, "layer.layerStyle.pasteLayerStyle"),
              unavailable("layer.layerStyle.pasteLayerStyle", "no layer style has been copied"));
    run(e, "layer.layerStyle.copyLayerStyle");
    EXPECT_EQ(testing::history_of(e), Names({"Open"}));
    testing::open(e, document_with({pixel_layer("Plain")}));
    run(e, "layer.layerStyle.pasteLayerStyle");
    const doc::Layer& l = *layer_named(e, "Plain");
    EXPECT_EQ(l.effects.items.size(), 1u);
    EXPECT_EQ(l.blend, color::BlendMode::Screen);
    EXPECT_EQ(l.fill_opacity, 0.25f);
    EXPECT_EQ(l.opacity, 1.0f);
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Paste Layer Style"}));
}

TEST(Effects, HideAndShowAllSwitchEveryStyledLayer) {
    Engine e;
    doc::Layer g = doc::Layer::create_group("G", doc::LayerList{with_shadow(pixel_layer("inner"))});
    testing::open(e, document_with({with_shadow(pixel_layer("A")), pixel_layer("B"), std::move(g)}));
    run(e, "layer.layerStyle.hideAllEffects");
    EXPECT_FALSE(layer_named(e, "A")->effects.enabled);
    EXPECT_FALSE(layer_named(e, "inner")->effects.enabled);
    EXPECT_TRUE(layer_named(e, "B")->effects.enabled);
    run(e, "layer.layerStyle.showAllEffects");
    EXPECT_TRUE(layer_named(e, "inner")->effects.enabled);
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Hide All Effects", "Show All Effects"}));
}

TEST(MaskFlags, SetOrToggleAndNeedAMask) {
    Engine e;
    doc::Layer masked = pixel_layer("M");
    masked.mask = doc::LayerMask::reveal_all();
    testing::open(e, document_with({pixel_layer("Plain"), std::move(masked)}));
    EXPECT_EQ(run(e, "layer.layerMask.enabled"), Json({{"enabled", false}}));
    EXPECT_EQ(run(e, "layer.layerMask.enabled", {{"enabled", "yes"}}), Json({{"enabled", true}}));
    EXPECT_EQ(run(e, "layer.layerMask.enabled", {{"enabled", true}}), Json({{"enabled", true}}));
    EXPECT_EQ(run(e, "layer.layerMask.linked"), Json({{"linked", false}}));
    EXPECT_FALSE(layer_named(e, "M")->mask->linked);
    EXPECT_EQ(testing::history_of(e),
              Names({"Open", "Enable/Disable Layer Mask", "Enable/Disable Layer Mask", "Enable/Disable Layer Mask",
                     "Link/Unlink Layer Mask"}));
    EXPECT_EQ(error_of(e, "layer.layerMask.linked", {{"layer", id_of(e, "Plain")}}), "the layer has no layer mask");
    e.select_layer(id_of(e, "Plain"));
    EXPECT_EQ(error_of(e, "layer.layerMask.enabled"),
              unavailable("layer.layerMask.enabled", "the active layer has no layer mask"));
}

TEST(ShowHide, OneLayerOrEverySelectedLayer) {
    Engine e;
    testing::open(e, document_with({pixel_layer("A"), pixel_layer("B"), pixel_layer("C")}));
    testing::select_layers(e, {id_of(e, "A"), id_of(e, "B")}, id_of(e, "B"));
    run(e, "layer.hideLayers");
    EXPECT_FALSE(layer_named(e, "A")->visible || layer_named(e, "B")->visible);
    run(e, "layer.showLayers", {{"layer", nullptr}});
    EXPECT_TRUE(layer_named(e, "B")->visible);
    EXPECT_FALSE(layer_named(e, "A")->visible);
    run(e, "layer.hideLayers", {{"layer", id_of(e, "C")}});
    EXPECT_FALSE(layer_named(e, "C")->visible);
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Hide Layers", "Show Layer", "Hide Layer"}));
}

TEST(DeleteWhere, HiddenLayersAnywhereAndAtLeastOneLayerKept) {
    Engine e;
    doc::Layer hidden_group = doc::Layer::create_group("HG", doc::LayerList{pixel_layer("visible inside")});
    hidden_group.visible = false;
    doc::Layer hidden_child = pixel_layer("hidden child");
    hidden_child.visible = false;
    doc::Layer g = doc::Layer::create_group("G", doc::LayerList{std::move(hidden_child)});
    doc::Layer h = pixel_layer("H");
    h.visible = false;
    testing::open(e, document_with({pixel_layer("A"), std::move(hidden_group), std::move(g), std::move(h)}));
    EXPECT_EQ(run(e, "layer.delete.hiddenLayers"), Json({{"deleted", 3}}));
    EXPECT_EQ(top_names(e), Names({"A", "G"}));
    EXPECT_TRUE(layer_named(e, "G")->children().empty());
    EXPECT_EQ(e.active()->active_layer, id_of(e, "G"));  // the active H went: the top layer
    EXPECT_EQ(run(e, "layer.delete.hiddenLayers"), Json({{"deleted", 0}}));
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Delete Hidden Layers", "Delete Hidden Layers"}));

    Engine all;
    doc::Layer only = pixel_layer("only");
    only.visible = false;
    testing::open(all, document_with({std::move(only)}));
    EXPECT_EQ(error_of(all, "layer.delete.hiddenLayers"), "a document must keep at least one layer");
    EXPECT_EQ(top_names(all), Names({"only"}));
}

TEST(DeleteWhere, EmptyLayers) {
    Engine e;
    doc::Layer empty = doc::Layer::create("empty", doc::RasterContent{raster::Surface(color::kRgba8)});
    doc::Layer masked = doc::Layer::create("masked", doc::RasterContent{raster::Surface(color::kRgba8)});
    masked.mask = doc::LayerMask::reveal_all();
    doc::Layer shadowed = with_shadow(doc::Layer::create("shadowed", doc::RasterContent{raster::Surface(color::kRgba8)}));
    // A surface whose every pixel equals its default pixel is empty, whatever that pixel is.
    doc::Layer white = doc::Layer::create("white", doc::RasterContent{raster::Surface::filled(color::kRgba8, {1, 1, 1, 1})});
    doc::Layer nested = doc::Layer::create_group(
        "outer", doc::LayerList{doc::Layer::create_group("inner"), doc::Layer::create("e2", doc::RasterContent{})});
    doc::Layer fill = doc::Layer::create("fill", doc::FillContent{});
    testing::open(e, document_with({pixel_layer("A"), std::move(empty), std::move(masked), std::move(shadowed),
                                    std::move(white), std::move(nested), std::move(fill)}));
    EXPECT_EQ(run(e, "file.scripts.deleteAllEmptyLayers"), Json({{"deleted", 3}}));
    EXPECT_EQ(top_names(e), Names({"A", "masked", "shadowed", "fill"}));
}

TEST(Rasterize, AFillLayerBecomesPixelsAndKeepsItsOwnLook) {
    Engine e;
    doc::Document d = document_with({pixel_layer("A")});
    doc::SolidFill solid;
    solid.color = color::Color::rgb(0.2f, 0.6f, 1.0f);
    doc::Layer fill = doc::Layer::create("Fill", doc::FillContent{doc::Fill{solid}});
    fill.opacity = 0.5f;
    fill.mask = doc::LayerMask::reveal_all();
    fill.mask->surface.fill_rect({0, 0, 10, 64}, std::vector<float>{0.0f});
    fill.effects.items.push_back(doc::DropShadow{});
    fill.psd_blocks.push_back(doc::PsdBlock{{'S', 'o', 'C', 'o'}, {}});
    fill.psd_blocks.push_back(doc::PsdBlock{{'l', 'u', 'n', 'i'}, {}});
    d.layers.push_back(std::move(fill));
    const compose::RgbaF32Buffer before = compose::composite_document_full(d);
    testing::open(e, std::move(d));
    EXPECT_EQ(error_of(e, "layer.rasterize.smartObject"), "the layer is not a smart layer");
    const doc::LayerId id = id_of(e, "Fill");
    EXPECT_EQ(run(e, "layer.rasterize.fillContent"), Json({{"layer", id}}));
    const doc::Layer& l = *layer_named(e, "Fill");
    ASSERT_TRUE(l.is_raster());
    EXPECT_EQ(l.opacity, 0.5f);
    EXPECT_TRUE(l.mask && l.effects.items.size() == 1);
    ASSERT_EQ(l.psd_blocks.size(), 1u);
    EXPECT_EQ(l.psd_blocks[0].key, (std::array<std::uint8_t, 4>{'l', 'u', 'n', 'i'}));
    EXPECT_EQ(l.content_as<doc::RasterContent>()->surface.content_bounds(), (geom::Rect{0, 0, 64, 64}));
    EXPECT_EQ(testing::history_of(e).back(), "Rasterize Fill Content");
    // The look is unchanged, up to 8-bit rounding, away from the top and left
    // edges where the shadow of the fill beyond the canvas fell.
    const compose::RgbaF32Buffer after = compose::composite_document_full(e.active()->doc());
    for (std::size_t i = 0; i < after.pixels.size(); ++i) {
        if (after.column_of(i) < 16 || after.row_of(i) < 16) continue;
        for (int c = 0; c < 4; ++c) ASSERT_NEAR(after.pixels[i][c], before.pixels[i][c], 1.0f / 255) << i;
    }
    EXPECT_EQ(error_of(e, "layer.rasterize.layer"), "the layer has nothing to rasterize");
}

TEST(Rasterize, AllLayersIsOneStepAndNothingToDoIsNoStep) {
    Engine e;
    doc::Layer smart = doc::Layer::create("Smart", doc::SmartContent{});
    raster::Surface cache(color::kRgba8);
    cache.fill_rect({-10, -10, 20, 20}, std::vector<float>{0, 1, 0, 1});
    smart.content_as<doc::SmartContent>()->cache = cache;
    testing::open(e, document_with({pixel_layer("A"), doc::Layer::create("Fill", doc::FillContent{}), std::move(smart)}));
    EXPECT_EQ(run(e, "layer.rasterize.allLayers"), Json({{"rasterized", 2}}));
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Rasterize Fill Content"}));
    // Only what lay over the canvas remains of the smart object.
    EXPECT_EQ(layer_named(e, "Smart")->content_as<doc::RasterContent>()->surface.content_bounds(),
              (geom::Rect{0, 0, 20, 20}));
    EXPECT_EQ(run(e, "layer.rasterize.allLayers"), Json({{"rasterized", 0}}));
    EXPECT_EQ(testing::history_of(e).size(), 2u);
    run(e, "edit.undo");
    EXPECT_TRUE(layer_named(e, "Smart")->content_as<doc::SmartContent>());
    EXPECT_TRUE(layer_named(e, "Fill")->content_as<doc::FillContent>());
}

TEST(UngroupPrecondition, NeedsAGroup) {
    Engine e;
    EXPECT_EQ(needs_active_group(e).error(), "no document open");
    testing::open(e, document_with({pixel_layer("A"), doc::Layer::create_group("G")}));
    EXPECT_TRUE(needs_active_group(e).has_value());
    e.select_layer(id_of(e, "A"));
    EXPECT_EQ(needs_active_group(e).error(), "the active layer is not a group");
}

}  // namespace
}  // namespace lf::commands
