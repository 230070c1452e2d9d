// Listing layer comps, stepping to the next comp (the Last Document State kept
// on the way) and restoring the last document state.

#include <gtest/gtest.h>

#include "commands/document_snapshot_test_util.h"
#include "engine/engine_test_util.h"
#include "commands/comps/layer_comps.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;
using testing::run_and_undo;

doc::Layer box(std::string name, const geom::Rect& r) {
    raster::Surface s(color::kRgba8);
    s.fill_rect(r, std::array<float, 4>{0, 0, 1, 1});
    return doc::Layer::create(std::move(name), doc::RasterContent{std::move(s)});
}

geom::Rect bounds_of(const doc::Layer& l) { return l.content_as<doc::RasterContent>()->surface.content_bounds(); }

// Two layers A and B; comp 1 "Moved" has A hidden and B at (20, 20) at 50 %
// opacity; comp 2 "Plain" the document as it is; comp 3 records a layer that
// no longer exists.
void open_with_comps(Engine& e) {
    doc::Document d = doc::Document::new_empty("Comps", 64, 64, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(box("A", {0, 0, 4, 4}));
    d.layers.push_back(box("B", {0, 0, 4, 4}));
    doc::LayerComp plain{.id = 2, .name = "Plain", .comment = "", .states = d.capture_comp_states()};

    doc::Document moved = d;
    moved.edit_layer(moved.layers[0].id, [](doc::Layer& l) { l.visible = false; });
    moved.edit_layer(moved.layers[1].id, [](doc::Layer& l) {
        l.opacity = 0.5f;
        l.content_as<doc::RasterContent>()->surface = box("x", {20, 20, 24, 24}).content_as<doc::RasterContent>()->surface;
    });
    doc::LayerComp comp{.id = 1, .name = "Moved", .comment = "hi", .states = moved.capture_comp_states()};

    doc::LayerComp ghost{.id = 7, .name = "Ghost", .comment = "", .apply_position = false, .states = d.capture_comp_states()};
    doc::CompState gone;
    gone.layer = 999999;
    ghost.states.push_back(gone);
    d.layer_comps = {comp, plain, ghost};
    e.add_document(std::move(d), std::nullopt);
}

TEST(LayerComps, ListReportsEveryCompAndMissingLayers) {
    Engine e;
    e.add_document(testing::document_with({box("A", {0, 0, 1, 1})}), std::nullopt);
    EXPECT_EQ(run(e, "layerComp.list"), Json::parse(R"({"comps":[],"hasLastDocumentState":false,"lastApplied":null})"));
    Engine c;
    open_with_comps(c);
    const Json list = run(c, "layerComp.list");
    ASSERT_EQ(list["comps"].size(), 3u);
    EXPECT_EQ(list["comps"][0], Json::parse(R"({"appearance":true,"comment":"hi","id":1,"layers":2,"missingLayers":0,"name":"Moved","position":true,"visibility":true})"));
    EXPECT_EQ(list["comps"][2]["layers"], 3);
    EXPECT_EQ(list["comps"][2]["missingLayers"], 1);
    EXPECT_EQ(list["comps"][2]["position"], false);
}

TEST(LayerComps, NextAppliesCompsInTurnAndKeepsTheDocumentState) {
    Engine e;
    open_with_comps(e);
    EXPECT_EQ(error_of(e, "layerComp.restoreLastDocumentState"),
              "command `layerComp.restoreLastDocumentState` is not available right now: no comp has been applied over the document state");
    EXPECT_EQ(run_and_undo(e, "layerComp.next", Json::object(), "Apply Layer Comp"), Json({{"comp", 1}, {"missingLayers", 0}}));
    run(e, "layerComp.next");
    const doc::Document& d = e.active()->doc();
    EXPECT_FALSE(d.layers[0].visible);
    EXPECT_EQ(bounds_of(d.layers[1]), (geom::Rect{20, 20, 24, 24}));
    EXPECT_EQ(d.layers[1].opacity, 0.5f);
    EXPECT_EQ(d.last_applied_comp, 1u);
    ASSERT_TRUE(d.last_document_state);
    EXPECT_EQ(d.last_document_state->name, "Last Document State");

    run(e, "layerComp.next");  // comp 2: the plain state
    EXPECT_TRUE(e.active()->doc().layers[0].visible);
    EXPECT_EQ(bounds_of(e.active()->doc().layers[1]), (geom::Rect{0, 0, 4, 4}));
    EXPECT_EQ(run(e, "layerComp.next"), Json({{"comp", 7}, {"missingLayers", 1}}));
    EXPECT_EQ(run(e, "layerComp.next")["comp"], 1);  // wraps round
    EXPECT_EQ(step_layer_comp(e, -1).value()["comp"], 7);
}

TEST(LayerComps, RestoreLastDocumentStateTwice) {
    Engine e;
    open_with_comps(e);
    const std::string original = testing::snapshot(e);
    run(e, "layerComp.next");
    run_and_undo(e, "layerComp.restoreLastDocumentState", Json::object(), "Restore Last Document State");
    run(e, "layerComp.restoreLastDocumentState");
    run(e, "layerComp.restoreLastDocumentState");
    const doc::Document& d = e.active()->doc();
    EXPECT_EQ(d.last_applied_comp, std::nullopt);
    EXPECT_TRUE(d.last_document_state);
    EXPECT_TRUE(d.layers[0].visible);
    EXPECT_EQ(bounds_of(d.layers[1]), (geom::Rect{0, 0, 4, 4}));
    EXPECT_EQ(d.layers[1].opacity, 1.0f);
    EXPECT_EQ(e.active()->history.state_labels(),
              (std::vector<std::string>{"Open", "Apply Layer Comp", "Restore Last Document State", "Restore Last Document State"}));
    EXPECT_EQ(run_list_layer_comps(e, nullptr).value()["lastApplied"], nullptr);
    (void)original;

    // Without a stored state the run operation refuses.
    Engine none;
    none.add_document(testing::document_with({box("A", {0, 0, 1, 1})}), std::nullopt);
    EXPECT_EQ(run_restore_last_document_state(none, nullptr).error().message(), "no Last Document State");
    EXPECT_EQ(error_of(none, "layerComp.next"), "command `layerComp.next` is not available right now: the document has no layer comps");
}

}  // namespace
}  // namespace lf::commands
