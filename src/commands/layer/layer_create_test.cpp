// New layers and groups, Duplicate, Delete and Group Layers driven through the engine.

#include <gtest/gtest.h>

#include "commands/layer/layer_commands_test_util.h"

namespace lf::commands {
namespace {

using testing::document_with;
using testing::error_of;
using testing::id_of;
using testing::layer_named;
using testing::names_of;
using testing::pixel_layer;
using testing::run;
using testing::top_names;

using Names = std::vector<std::string>;

void open_new(Engine& e, Json params = Json::object()) {
    params["width"] = 32;
    params["height"] = 16;
    run(e, "file.new", params);
}

TEST(NewLayer, NamesTheFirstFreeNumber) {
    struct Case {
        Names existing;
        Json name;
        std::string expected;
    };
    const Case cases[] = {
        {{}, nullptr, "Layer 1"},
        {{"Layer 1", "Layer 3"}, nullptr, "Layer 2"},
        {{"layer 1", "Layer  1"}, nullptr, "Layer 1"},
        {{"Layer 1"}, "", ""},
        {{"Layer 1"}, 7, "Layer 2"},
        {{}, "Sky", "Sky"},
    };
    for (const auto& c : cases) {
        Engine e;
        open_new(e);
        for (const auto& n : c.existing) run(e, "layer.new.layer", {{"name", n}});
        Json params = Json::object();
        if (!c.name.is_null()) params["name"] = c.name;
        const Json r = run(e, "layer.new.layer", params);
        const doc::Layer* made = e.active()->doc().layer(r["layer"].get<doc::LayerId>());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->name, c.expected) << c.name;
    }
}

TEST(NewLayer, IsATransparentLayerAboveTheActiveOneAndBecomesActive) {
    Engine e;
    open_new(e, {{"mode", "cmyk"}, {"depth", 16}});
    const Json r = run(e, "layer.new.layer");
    EXPECT_EQ(top_names(e), Names({"Background", "Layer 1"}));
    const doc::Layer& l = *layer_named(e, "Layer 1");
    EXPECT_EQ(r, Json({{"layer", l.id}}));
    EXPECT_EQ(e.active()->active_layer, l.id);
    EXPECT_EQ(e.active()->selected_layers, std::vector<doc::LayerId>{l.id});
    const auto& s = l.content_as<doc::RasterContent>()->surface;
    EXPECT_EQ(s.format, (color::PixelFormat{color::ColorMode::Cmyk, color::SampleType::U16, true}));
    EXPECT_TRUE(s.tiles.empty());
    EXPECT_EQ(s.default_pixel_f32(), std::vector<float>(5, 0.0f));
    EXPECT_TRUE(l.visible);
    EXPECT_EQ(l.blend, color::BlendMode::Normal);
    EXPECT_FALSE(l.locks.any());
    EXPECT_TRUE(l.blend_clipped);
    EXPECT_EQ(testing::history_of(e), Names({"Open", "New Layer"}));
}

TEST(NewLayer, GoesIntoTheActiveLayersGroupButAboveAnActiveGroup) {
    Engine e;
    doc::Layer group = doc::Layer::create_group("G", doc::LayerList{pixel_layer("in")});
    testing::open(e, document_with({pixel_layer("A"), std::move(group)}));
    ASSERT_TRUE(e.select_layer(id_of(e, "in")));
    run(e, "layer.new.layer", {{"name", "N1"}});
    EXPECT_EQ(names_of(layer_named(e, "G")->children()), Names({"in", "N1"}));
    ASSERT_TRUE(e.select_layer(id_of(e, "G")));
    run(e, "layer.new.group");
    EXPECT_EQ(top_names(e), Names({"A", "G", "Group 1"}));
    EXPECT_EQ(layer_named(e, "Group 1")->blend, color::BlendMode::PassThrough);
    EXPECT_TRUE(layer_named(e, "Group 1")->is_group());
    EXPECT_EQ(testing::history_of(e).back(), "New Group");
}

TEST(Duplicate, BackgroundCopyLosesItsLocks) {
    Engine e;
    open_new(e);
    run(e, "layer.duplicate");
    EXPECT_EQ(top_names(e), Names({"Background", "Background copy"}));
    const doc::Layer& copy = *layer_named(e, "Background copy");
    EXPECT_FALSE(copy.locks.any());
    EXPECT_TRUE(layer_named(e, "Background")->locks.transparency);
    EXPECT_EQ(copy.content_as<doc::RasterContent>()->surface,
              layer_named(e, "Background")->content_as<doc::RasterContent>()->surface);
    EXPECT_EQ(e.active()->active_layer, copy.id);
    run(e, "layer.duplicate");
    EXPECT_EQ(top_names(e), Names({"Background", "Background copy", "Background copy copy"}));
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Duplicate Layer", "Duplicate Layer"}));
}

TEST(Duplicate, AGroupCopiesItsChildrenWithFreshIdsAndTheirNames) {
    Engine e;
    doc::Layer group = doc::Layer::create_group("G", doc::LayerList{pixel_layer("a"), pixel_layer("b")});
    group.locks.pixels = true;
    testing::open(e, document_with({std::move(group)}));
    const Json r = run(e, "layer.duplicate");
    EXPECT_EQ(top_names(e), Names({"G", "G copy"}));
    const doc::Layer& copy = *layer_named(e, "G copy");
    EXPECT_EQ(r["layer"], copy.id);
    EXPECT_EQ(names_of(copy.children()), Names({"a", "b"}));
    EXPECT_TRUE(copy.locks.pixels);  // only a Background copy loses its locks
    const doc::Layer& source = *layer_named(e, "G");
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NE(copy.children()[i].id, source.children()[i].id);
}

TEST(Duplicate, SeveralSelectedLayersAllAtOnceUnlessOneIsNamed) {
    Engine e;
    testing::open(e, document_with({pixel_layer("A"), pixel_layer("B"), pixel_layer("C")}));
    testing::select_layers(e, {id_of(e, "A"), id_of(e, "B"), id_of(e, "C")}, id_of(e, "B"));
    run(e, "layer.duplicate", {{"layer", id_of(e, "A")}});
    EXPECT_EQ(top_names(e), Names({"A", "A copy", "B", "C"}));

    testing::select_layers(e, {id_of(e, "A"), id_of(e, "C")}, id_of(e, "C"));
    const Json r = run(e, "layer.duplicate");
    EXPECT_EQ(top_names(e), Names({"A", "A copy", "A copy", "B", "C", "C copy"}));
    EXPECT_EQ(r["layers"].size(), 2u);
    EXPECT_EQ(e.active()->active_layer, id_of(e, "C copy"));
    EXPECT_EQ(run(e, "document.inspect")["selectedLayers"], r["layers"]);
    EXPECT_EQ(testing::history_of(e).back(), "Duplicate Layers");
    run(e, "edit.undo");
    EXPECT_EQ(e.active()->active_layer, id_of(e, "C"));
    run(e, "edit.redo");
    EXPECT_EQ(run(e, "document.inspect")["selectedLayers"], r["layers"]);
}

TEST(Delete, ChoosesTheNextActiveLayer) {
    struct Case {
        std::string deleted;
        std::string active_after;
    };
    // A, B, C top-level (bottom first); G holds g, which is active in one case.
    const Case cases[] = {{"C", "B"}, {"A", "C"}, {"G", "C"}};
    for (const auto& c : cases) {
        Engine e;
        doc::Layer group = doc::Layer::create_group("G", doc::LayerList{pixel_layer("g")});
        testing::open(e, document_with({pixel_layer("A"), std::move(group), pixel_layer("B"), pixel_layer("C")}));
        // Deleting G while its child g is active.
        ASSERT_TRUE(e.select_layer(id_of(e, c.deleted == "G" ? "g" : c.deleted)));
        run(e, "layer.delete", {{"layer", id_of(e, c.deleted)}});
        EXPECT_EQ(e.active()->active_layer, id_of(e, c.active_after)) << c.deleted;
        EXPECT_EQ(layer_named(e, c.deleted), nullptr);
        EXPECT_EQ(testing::history_of(e).back(), "Delete Layer");
    }
}

TEST(Delete, TheLastLayerMayGoAndANamedLayerKeepsTheActiveOne) {
    Engine e;
    testing::open(e, document_with({pixel_layer("A"), pixel_layer("B")}));
    EXPECT_EQ(error_of(e, "layer.delete", {{"layer", 12345678}}), "no such layer LayerId(12345678)");
    run(e, "layer.delete", {{"layer", id_of(e, "A")}});
    EXPECT_EQ(e.active()->active_layer, id_of(e, "B"));
    run(e, "layer.delete");
    EXPECT_TRUE(e.active()->doc().layers.empty());
    EXPECT_EQ(e.active()->active_layer, std::nullopt);
}

TEST(Delete, SeveralSelectedLayersKeepOneLayerAtLeast) {
    Engine e;
    doc::Layer group = doc::Layer::create_group("G", doc::LayerList{pixel_layer("g1"), pixel_layer("g2")});
    testing::open(e, document_with({pixel_layer("A"), std::move(group), pixel_layer("B"), pixel_layer("C")}));
    // A group and its own child: the group goes once, both count.
    testing::select_layers(e, {id_of(e, "G"), id_of(e, "g1"), id_of(e, "B")}, id_of(e, "B"));
    EXPECT_EQ(run(e, "layer.delete"), Json({{"deleted", 3}}));
    EXPECT_EQ(top_names(e), Names({"A", "C"}));
    EXPECT_EQ(e.active()->active_layer, id_of(e, "A"));
    EXPECT_EQ(testing::history_of(e).back(), "Delete Layers");
    const std::string before = testing::fingerprint(e);
    testing::select_layers(e, {id_of(e, "A"), id_of(e, "C")}, id_of(e, "C"));
    EXPECT_EQ(error_of(e, "layer.delete"), "a document must keep at least one layer");
    EXPECT_EQ(testing::fingerprint(e), before);
}

TEST(Delete, TheLayerBelowAGroupIsItsLastLayer) {
    Engine e;
    doc::Layer group = doc::Layer::create_group("G", doc::LayerList{pixel_layer("g1"), pixel_layer("g2")});
    testing::open(e, document_with({pixel_layer("A"), std::move(group), pixel_layer("B"), pixel_layer("C")}));
    testing::select_layers(e, {id_of(e, "B"), id_of(e, "C")}, id_of(e, "C"));
    run(e, "layer.delete");
    EXPECT_EQ(e.active()->active_layer, id_of(e, "g2"));
    // The two bottom children of a group: the group becomes active.
    testing::select_layers(e, {id_of(e, "g1"), id_of(e, "g2")}, id_of(e, "g2"));
    run(e, "layer.delete");
    EXPECT_EQ(e.active()->active_layer, id_of(e, "G"));
}

TEST(GroupLayers, PutsTheOutermostSelectedLayersIntoANewGroup) {
    Engine e;
    doc::Layer g1 = doc::Layer::create_group("Group 1", doc::LayerList{pixel_layer("x")});
    doc::Layer g3 = doc::Layer::create_group("Group 3");
    testing::open(e, document_with({pixel_layer("A"), std::move(g1), std::move(g3), pixel_layer("B")}));
    testing::select_layers(e, {id_of(e, "A"), id_of(e, "Group 1"), id_of(e, "x")}, id_of(e, "A"));
    const Json r = run(e, "layer.groupLayers");
    EXPECT_EQ(top_names(e), Names({"Group 2", "Group 3", "B"}));
    const doc::Layer& made = *layer_named(e, "Group 2");
    EXPECT_EQ(r, Json({{"layer", made.id}}));
    EXPECT_EQ(names_of(made.children()), Names({"A", "Group 1"}));
    EXPECT_EQ(made.blend, color::BlendMode::PassThrough);
    EXPECT_EQ(e.active()->selected_layers, std::vector<doc::LayerId>{made.id});
    EXPECT_EQ(testing::history_of(e).back(), "Group Layers");
    // A named layer alone, with an empty name.
    run(e, "layer.groupLayers", {{"layer", id_of(e, "B")}, {"name", ""}});
    EXPECT_EQ(names_of(layer_named(e, "")->children()), Names({"B"}));
}

}  // namespace
}  // namespace lf::commands
