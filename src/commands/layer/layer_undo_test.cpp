// Every layer command undone gives back exactly the document and the layer
// selection it started from; redone, exactly what it made.

#include <gtest/gtest.h>

#include "commands/layer/layer_commands_test_util.h"

namespace lf::commands {
namespace {

using testing::filled_layer;
using testing::id_of;
using testing::run;

// Background, A (masked, with a drop shadow), G (g1, hidden g2), F (fill), T;
// a rectangular selection; T active.
doc::Document rich_document() {
    doc::Document d = doc::Document::new_empty("Rich", 48, 32, color::ColorMode::Rgb, color::SampleType::U8);
    doc::Layer bg = filled_layer("Background", {0, 0, 48, 32}, {1, 1, 1, 1});
    bg.locks.transparency = bg.locks.position = true;
    doc::Layer a = filled_layer("A", {4, 4, 20, 20}, {1, 0, 0, 1});
    a.mask = doc::LayerMask::reveal_all();
    a.mask->surface.fill_rect({4, 4, 8, 8}, std::vector<float>{0.0f});
    a.effects.items.push_back(doc::DropShadow{});
    doc::Layer g2 = filled_layer("g2", {0, 0, 10, 10}, {0, 0, 1, 1});
    g2.visible = false;
    doc::Layer g = doc::Layer::create_group("G", doc::LayerList{filled_layer("g1", {10, 10, 30, 30}, {0, 1, 0, 0.5f}), std::move(g2)});
    g.opacity = 0.5f;
    doc::SolidFill solid;
    solid.color = color::Color::rgb(0.5f, 0.2f, 0.9f);
    doc::Layer f = doc::Layer::create("F", doc::FillContent{doc::Fill{solid}});
    f.opacity = 0.3f;
    d.layers = doc::LayerList{std::move(bg), std::move(a), std::move(g), std::move(f), filled_layer("T", {30, 0, 48, 12}, {1, 1, 0, 1})};
    raster::Surface selection(color::kGray8);
    selection.fill_rect({2, 2, 40, 28}, std::vector<float>{1.0f});
    d.selection = std::move(selection);
    return d;
}

TEST(LayerCommandUndo, RestoresTheExactDocumentAndSelection) {
    struct Case {
        std::string id;
        std::function<Json(Engine&)> prepare;  // sets the scene, answers the params
    };
    const auto none = [](Engine&) { return Json::object(); };
    const auto select_ta = [](Engine& e) {
        testing::select_layers(e, {id_of(e, "A"), id_of(e, "T")}, id_of(e, "T"));
        return Json::object();
    };
    const auto on = [](std::string name, Json extra = Json::object()) {
        return [name, extra](Engine& e) {
            Json p = extra;
            p["layer"] = id_of(e, name);
            return p;
        };
    };
    const Case cases[] = {
        {"layer.new.layer", none},
        {"layer.new.group", none},
        {"layer.duplicate", none},
        {"layer.duplicate", select_ta},
        {"layer.delete", none},
        {"layer.delete", select_ta},
        {"layer.groupLayers", select_ta},
        {"layer.new.groupFromLayers", select_ta},
        {"layer.setProps", on("A", {{"opacity", 0.2}, {"blend", "multiply"}, {"locks", {{"pixels", true}}}})},
        {"layer.arrange.bringForward", on("A")},
        {"layer.arrange.sendBackward", none},
        {"layer.arrange.bringToFront", on("A")},
        {"layer.arrange.sendToBack", on("g2")},
        {"layer.arrange.reverse", select_ta},
        {"layer.moveTo", [](Engine& e) { return Json{{"layer", id_of(e, "T")}, {"target", id_of(e, "G")}, {"position", "into"}}; }},
        {"layer.createClippingMask", none},
        {"layer.releaseClippingMask", [](Engine& e) {
             run(e, "layer.createClippingMask");
             return Json::object();
         }},
        {"layer.layerMask.revealAll", on("Background")},
        {"layer.layerMask.hideAll", none},
        {"layer.layerMask.revealSelection", on("G")},
        {"layer.layerMask.delete", on("A")},
        {"layer.mergeDown", on("G")},
        {"layer.mergeDown", on("g2")},
        {"layer.flattenImage", none},
        {"layer.mergeVisible", none},
        {"layer.mergeLayers", [](Engine& e) {
             testing::select_layers(e, {id_of(e, "g1"), id_of(e, "A"), id_of(e, "T")}, id_of(e, "A"));
             return Json::object();
         }},
        {"layer.new.frameFromLayers", select_ta},
        {"layer.new.layerFromBackground", none},
        {"layer.layerStyle.pasteLayerStyle", [](Engine& e) {
             run(e, "layer.layerStyle.copyLayerStyle", {{"layer", id_of(e, "A")}});
             return Json::object();
         }},
        {"layer.layerStyle.hideAllEffects", none},
        {"layer.layerMask.enabled", [](Engine& e) {
             testing::select_layers(e, {id_of(e, "A")}, id_of(e, "A"));
             return Json::object();
         }},
        {"layer.layerMask.linked", [](Engine& e) {
             testing::select_layers(e, {id_of(e, "A")}, id_of(e, "A"));
             return Json{{"linked", false}};
         }},
        {"layer.rasterize.fillContent", on("F")},
        {"layer.rasterize.allLayers", none},
        {"layer.delete.hiddenLayers", none},
        {"file.scripts.deleteAllEmptyLayers", [](Engine& e) {
             run(e, "layer.new.layer");
             return Json::object();
         }},
        {"layer.hideLayers", select_ta},
        {"layer.showLayers", on("g2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Engine e;
        testing::open(e, rich_document());
        const Json params = c.prepare(e);
        const std::string before = testing::fingerprint(e);
        const SelectionSnapshot selection_before = e.active()->selection_snapshot();
        const std::size_t steps = e.active()->history.undo_states.size();
        run(e, c.id, params);
        ASSERT_EQ(e.active()->history.undo_states.size(), steps + 1);
        const std::string after = testing::fingerprint(e);
        ASSERT_NE(after, before);
        const SelectionSnapshot selection_after = e.active()->selection_snapshot();
        run(e, "edit.undo");
        EXPECT_EQ(testing::fingerprint(e), before);
        EXPECT_EQ(e.active()->selection_snapshot(), selection_before);
        run(e, "edit.redo");
        EXPECT_EQ(testing::fingerprint(e), after);
        EXPECT_EQ(e.active()->selection_snapshot(), selection_after);
    }
}

}  // namespace
}  // namespace lf::commands
