// Layer › Arrange, Reverse and layer.moveTo driven through the engine.

#include <gtest/gtest.h>

#include "commands/layer/layer_commands_test_util.h"

namespace lf::commands {
namespace {

using testing::document_with;
using testing::error_of;
using testing::id_of;
using testing::names_of;
using testing::pixel_layer;
using testing::run;
using testing::top_names;

using Names = std::vector<std::string>;

// A (bottom), B, C (top); A active.
void open_abc(Engine& e) {
    testing::open(e, document_with({pixel_layer("A"), pixel_layer("B"), pixel_layer("C")}));
    ASSERT_TRUE(e.select_layer(id_of(e, "A")));
}

TEST(Arrange, MovesWithinTheSiblingListAsOneArrangeStep) {
    Engine e;
    open_abc(e);
    run(e, "layer.arrange.bringForward");
    EXPECT_EQ(top_names(e), Names({"B", "A", "C"}));
    run(e, "layer.arrange.bringToFront");
    EXPECT_EQ(top_names(e), Names({"B", "C", "A"}));
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Arrange", "Arrange"}));
    EXPECT_EQ(e.active()->active_layer, id_of(e, "A"));
    run(e, "layer.arrange.sendToBack");
    EXPECT_EQ(top_names(e), Names({"A", "B", "C"}));
    run(e, "layer.arrange.sendBackward", {{"layer", id_of(e, "C")}});
    EXPECT_EQ(top_names(e), Names({"A", "C", "B"}));
}

TEST(Arrange, RefusesAtTheEndsAndChangesNothing) {
    Engine e;
    open_abc(e);
    const std::string before = testing::fingerprint(e);
    EXPECT_EQ(error_of(e, "layer.arrange.sendBackward"), "layer can't move further");
    EXPECT_EQ(error_of(e, "layer.arrange.sendToBack"), "layer can't move further");
    EXPECT_EQ(error_of(e, "layer.arrange.bringToFront", {{"layer", id_of(e, "C")}}), "layer can't move further");
    EXPECT_EQ(error_of(e, "layer.arrange.bringForward", {{"layer", 999999999}}), "layer can't move further");
    EXPECT_EQ(testing::fingerprint(e), before);
    EXPECT_EQ(testing::history_of(e), Names({"Open"}));
}

TEST(Arrange, LayerParameterNamesALayerAndOtherValuesMeanTheActiveOne) {
    Engine e;
    open_abc(e);
    run(e, "layer.arrange.bringForward", {{"layer", id_of(e, "B")}});
    EXPECT_EQ(top_names(e), Names({"A", "C", "B"}));
    EXPECT_EQ(e.active()->active_layer, id_of(e, "A"));
    run(e, "layer.arrange.bringForward", {{"layer", "x"}});
    EXPECT_EQ(top_names(e), Names({"C", "A", "B"}));
}

TEST(Arrange, StaysInsideTheGroup) {
    Engine e;
    doc::Layer group = doc::Layer::create_group("G", doc::LayerList{pixel_layer("g1"), pixel_layer("g2")});
    doc::Layer lone = doc::Layer::create_group("Lone", doc::LayerList{pixel_layer("only")});
    testing::open(e, document_with({pixel_layer("below"), std::move(group), std::move(lone), pixel_layer("above")}));
    ASSERT_TRUE(e.select_layer(id_of(e, "g1")));
    run(e, "layer.arrange.bringToFront");
    EXPECT_EQ(names_of(testing::layer_named(e, "G")->children()), Names({"g2", "g1"}));
    EXPECT_EQ(error_of(e, "layer.arrange.bringForward"), "layer can't move further");
    EXPECT_EQ(error_of(e, "layer.arrange.bringToFront", {{"layer", id_of(e, "only")}}), "layer can't move further");
    EXPECT_EQ(top_names(e), Names({"below", "G", "Lone", "above"}));
}

TEST(Arrange, OneCoalesceKeyGivesOneUndoStep) {
    Engine e;
    open_abc(e);
    const std::string before = testing::fingerprint(e);
    run(e, "layer.arrange.bringForward", {{"coalesce", "drag"}});
    run(e, "layer.arrange.bringForward", {{"coalesce", "drag"}});
    EXPECT_EQ(top_names(e), Names({"B", "C", "A"}));
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Arrange"}));
    run(e, "edit.undo");
    EXPECT_EQ(testing::fingerprint(e), before);
}

TEST(MoveTo, PlacesAboveBelowOrIntoTheTarget) {
    struct Case {
        std::string moved, target;
        Json position;
        Names expected;
    };
    const Case cases[] = {
        {"A", "C", "above", {"B", "C", "A"}},
        {"C", "A", "below", {"C", "A", "B"}},
        {"A", "B", nullptr, {"B", "A", "C"}},
        {"A", "B", "inside", {"B", "A", "C"}},
        {"C", "A", 3, {"A", "C", "B"}},
    };
    for (const auto& c : cases) {
        Engine e;
        open_abc(e);
        Json params{{"layer", id_of(e, c.moved)}, {"target", id_of(e, c.target)}};
        if (!c.position.is_null()) params["position"] = c.position;
        run(e, "layer.moveTo", params);
        EXPECT_EQ(top_names(e), c.expected) << c.moved << " " << c.position;
        EXPECT_EQ(e.active()->active_layer, id_of(e, c.moved));
        EXPECT_EQ(testing::history_of(e), Names({"Open", "Reorder Layers"}));
    }
}

TEST(MoveTo, IntoAGroupBecomesItsTopmostChild) {
    Engine e;
    doc::Layer empty = doc::Layer::create_group("Empty");
    doc::Layer full = doc::Layer::create_group("Full", doc::LayerList{pixel_layer("f1"), pixel_layer("f2")});
    testing::open(e, document_with({pixel_layer("A"), std::move(empty), std::move(full)}));
    run(e, "layer.moveTo", {{"layer", id_of(e, "A")}, {"target", id_of(e, "Empty")}, {"position", "into"}});
    EXPECT_EQ(names_of(testing::layer_named(e, "Empty")->children()), Names({"A"}));
    run(e, "layer.moveTo", {{"layer", id_of(e, "A")}, {"target", id_of(e, "Full")}, {"position", "into"}});
    EXPECT_EQ(names_of(testing::layer_named(e, "Full")->children()), Names({"f1", "f2", "A"}));
    EXPECT_EQ(top_names(e), Names({"Empty", "Full"}));
    EXPECT_EQ(error_of(e, "layer.moveTo", {{"layer", id_of(e, "f1")}, {"target", id_of(e, "A")}, {"position", "into"}}),
              "target is not a group");
}

TEST(MoveTo, RefusalsLeaveTheDocumentAlone) {
    Engine e;
    doc::Layer inner = doc::Layer::create_group("Inner", doc::LayerList{pixel_layer("leaf")});
    doc::Layer outer = doc::Layer::create_group("Outer", doc::LayerList{std::move(inner)});
    testing::open(e, document_with({pixel_layer("A"), std::move(outer)}));
    const std::string before = testing::fingerprint(e);
    const Json outer_id = id_of(e, "Outer");
    struct Case {
        Json params;
        std::string error;
    };
    const Case cases[] = {
        {{{"layer", outer_id}, {"target", id_of(e, "Inner")}, {"position", "into"}}, "can't move a group into itself"},
        {{{"layer", outer_id}, {"target", id_of(e, "leaf")}, {"position", "below"}}, "can't move a group into itself"},
        {{{"target", -1}}, "invalid parameters for `layer.moveTo`: missing `target`"},
        {{{"target", "3"}}, "invalid parameters for `layer.moveTo`: missing `target`"},
        {{{"target", 2.0}}, "invalid parameters for `layer.moveTo`: missing `target`"},
        {Json::object(), "invalid parameters for `layer.moveTo`: missing `target`"},
        {{{"layer", 999999999}, {"target", id_of(e, "A")}}, "no such layer LayerId(999999999)"},
        {{{"layer", id_of(e, "A")}, {"target", 999999998}}, "no such layer LayerId(999999998)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(e, "layer.moveTo", c.params), c.error) << c.params;
        EXPECT_EQ(testing::fingerprint(e), before);
    }
    // A move onto itself is no change and no step.
    EXPECT_EQ(run(e, "layer.moveTo", {{"target", *e.active()->active_layer}}), nullptr);
    EXPECT_EQ(testing::history_of(e), Names({"Open"}));
}

TEST(MoveTo, KeepsTheNestingWithinAHundredGroups) {
    Engine e;
    // Groups 1 (outermost) .. 100, each holding the next; a leaf in group 100.
    doc::Layer chain = doc::Layer::create_group("G100", doc::LayerList{pixel_layer("leaf")});
    for (int i = 99; i >= 1; --i) chain = doc::Layer::create_group(fmt::format("G{}", i), doc::LayerList{std::move(chain)});
    doc::Layer boxed = doc::Layer::create_group("Boxed", doc::LayerList{pixel_layer("inside")});
    testing::open(e, document_with({pixel_layer("A"), std::move(boxed), std::move(chain)}));
    run(e, "layer.moveTo", {{"layer", id_of(e, "A")}, {"target", id_of(e, "G100")}, {"position", "into"}});
    EXPECT_EQ(names_of(testing::layer_named(e, "G100")->children()), Names({"leaf", "A"}));
    const std::string before = testing::fingerprint(e);
    EXPECT_EQ(error_of(e, "layer.moveTo", {{"layer", id_of(e, "Boxed")}, {"target", id_of(e, "G100")}, {"position", "into"}}),
              "Reorder Layer would nest layers deeper than 100 groups");
    EXPECT_EQ(testing::fingerprint(e), before);
}

TEST(Reverse, ExchangesTheSelectedPositions) {
    Engine e;
    std::vector<doc::Layer> layers;
    for (int i = 0; i < 7; ++i) layers.push_back(pixel_layer(fmt::format("L{}", i)));
    testing::open(e, document_with(std::move(layers)));
    testing::select_layers(e, {id_of(e, "L1"), id_of(e, "L4"), id_of(e, "L6")}, id_of(e, "L4"));
    const Json before = run(e, "document.inspect")["selectedLayers"];
    run(e, "layer.arrange.reverse");
    EXPECT_EQ(top_names(e), Names({"L0", "L6", "L2", "L3", "L4", "L5", "L1"}));
    EXPECT_EQ(e.active()->active_layer, id_of(e, "L4"));
    EXPECT_EQ(testing::history_of(e).back(), "Reverse");

    e.select_layer(id_of(e, "L0"));
    EXPECT_EQ(error_of(e, "layer.arrange.reverse"),
              "command `layer.arrange.reverse` is not available right now: select two or more layers");
}

TEST(Reverse, SwapsLayersOfDifferentGroups) {
    Engine e;
    doc::Layer group = doc::Layer::create_group("G", doc::LayerList{pixel_layer("g0"), pixel_layer("g1")});
    testing::open(e, document_with({pixel_layer("A"), std::move(group)}));
    testing::select_layers(e, {id_of(e, "A"), id_of(e, "g1")}, id_of(e, "A"));
    run(e, "layer.arrange.reverse");
    EXPECT_EQ(top_names(e), Names({"g1", "G"}));
    EXPECT_EQ(names_of(testing::layer_named(e, "G")->children()), Names({"g0", "A"}));
}

TEST(WiaSupport, ReportsWithOrWithoutADocument) {
    Engine e;
    const Json expected = Json::parse(R"({"available":true,"devices":[],"note":"WIA device enumeration not yet wired"})");
    EXPECT_EQ(run(e, "file.import.wiaSupport"), expected);
    run(e, "file.new", {{"width", 8}, {"height", 8}});
    EXPECT_EQ(run(e, "file.import.wiaSupport"), expected);
    EXPECT_EQ(testing::history_of(e), Names({"Open"}));
}

}  // namespace
}  // namespace lf::commands
