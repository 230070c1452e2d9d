// Selecting all, no and linked layers; linking and unlinking; aligning and
// distributing layers with their linked partners and position locks.

#include <gtest/gtest.h>

#include "commands/document_snapshot_test_util.h"
#include "engine/engine_test_util.h"
#include "commands/layer/layer_links.h"
#include "commands/layer/layer_moves.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;
using testing::run_and_undo;

doc::Layer box(std::string name, const geom::Rect& r, std::optional<std::uint64_t> link = std::nullopt) {
    raster::Surface s(color::kRgba8);
    s.fill_rect(r, std::array<float, 4>{1, 0, 0, 1});
    doc::Layer l = doc::Layer::create(std::move(name), doc::RasterContent{std::move(s)});
    l.link_group = link;
    return l;
}

doc::Layer background() {
    doc::Layer l = doc::Layer::create("Background", doc::RasterContent{raster::Surface::filled(color::kRgba8, {1, 1, 1, 1})});
    l.locks.transparency = l.locks.position = true;
    return l;
}

doc::LayerId id(const Engine& e, std::string_view name) {
    doc::LayerId found = 0;
    e.active()->doc().walk([&](const doc::LayerEntry& entry) {
        if (entry.layer->name == name) found = entry.layer->id;
        return found == 0;
    });
    EXPECT_NE(found, 0u) << name;
    return found;
}

const doc::Layer& layer(const Engine& e, std::string_view name) { return *e.active()->doc().layer(id(e, name)); }

geom::Rect bounds(const Engine& e, std::string_view name) {
    return layer(e, name).content_as<doc::RasterContent>()->surface.content_bounds();
}

void select(Engine& e, const std::vector<std::string_view>& names) {
    std::vector<doc::LayerId> ids;
    for (auto n : names) ids.push_back(id(e, n));
    ASSERT_TRUE(select_layer_range(e, ids, std::nullopt, std::nullopt));
}

// Background, A, a group G holding C, B (bottom to top); A and C share link group 5.
void open_linked(Engine& e) {
    doc::Document d = doc::Document::new_empty("Links", 100, 60, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(background());
    d.layers.push_back(box("A", {10, 0, 20, 10}, 5));
    doc::Layer g = doc::Layer::create_group("G");
    g.edit_children([](doc::LayerList& c) { c.push_back(box("C", {30, 0, 40, 10}, 5)); });
    d.layers.push_back(std::move(g));
    d.layers.push_back(box("B", {50, 0, 60, 10}));
    e.add_document(std::move(d), std::nullopt);
}

TEST(LayerSelection, AllLayersDeselectAndLinkedAreNotSteps) {
    Engine e;
    open_linked(e);
    const DocState& s = *e.active();
    EXPECT_EQ(run(e, "select.allLayers"), Json({{"selected", 4}}));
    EXPECT_EQ(s.selected_layers, (std::vector<doc::LayerId>{id(e, "A"), id(e, "G"), id(e, "C"), id(e, "B")}));
    EXPECT_EQ(s.active_layer, id(e, "B"));  // the active layer stays when selectable
    EXPECT_FALSE(s.is_dirty());
    EXPECT_FALSE(s.history.can_undo());

    e.active()->active_layer = id(e, "Background");
    e.active()->selected_layers = {id(e, "Background")};
    run(e, "select.allLayers");
    EXPECT_EQ(s.active_layer, id(e, "B"));  // the last layer in depth-first order

    run(e, "select.deselectLayers");
    EXPECT_FALSE(s.active_layer);
    EXPECT_TRUE(s.selected_layers.empty());

    select(e, {"B"});
    EXPECT_EQ(error_of(e, "layer.selectLinkedLayers"),
              "command `layer.selectLinkedLayers` is not available right now: the selected layers are not linked");
    EXPECT_EQ(run_select_linked_layers(e, nullptr).value(), Json({{"selected", 0}}));
    EXPECT_FALSE(s.active_layer);
    select(e, {"C"});
    EXPECT_EQ(run(e, "layer.selectLinkedLayers"), Json({{"selected", 2}}));
    EXPECT_EQ(s.selected_layers, (std::vector<doc::LayerId>{id(e, "A"), id(e, "C")}));
    EXPECT_EQ(s.active_layer, id(e, "C"));
    EXPECT_FALSE(s.is_dirty());

    Engine only;
    doc::Document d = testing::document_with({});
    d.layers.push_back(background());
    only.add_document(std::move(d), std::nullopt);
    EXPECT_EQ(error_of(only, "select.allLayers"), "there are no layers to select");
}

TEST(LayerSelection, LinkingTogglesAndDissolvesLoneMembers) {
    Engine e;
    open_linked(e);
    select(e, {"A", "B"});
    EXPECT_EQ(run_and_undo(e, "layer.linkLayers", Json::object(), "Link Layers"), Json({{"linked", true}}));
    select(e, {"A", "B"});  // undo put back the selection of the history state
    EXPECT_EQ(run(e, "layer.linkLayers"), Json({{"linked", true}}));
    EXPECT_EQ(layer(e, "A").link_group, 6u);
    EXPECT_EQ(layer(e, "B").link_group, 6u);
    EXPECT_EQ(layer(e, "C").link_group, std::nullopt);  // alone in group 5 now
    EXPECT_EQ(run(e, "layer.linkLayers"), Json({{"linked", false}}));
    EXPECT_EQ(layer(e, "A").link_group, std::nullopt);
    EXPECT_EQ(layer(e, "B").link_group, std::nullopt);

    select(e, {"B"});
    EXPECT_EQ(error_of(e, "layer.linkLayers"),
              "command `layer.linkLayers` is not available right now: select two or more layers to link");
    // Linking one layer directly: a lone member, dissolved; still a step.
    const auto steps = e.active()->history.undo_states.size();
    EXPECT_EQ(run_link_layers(e, nullptr).value(), Json({{"linked", true}}));
    EXPECT_EQ(layer(e, "B").link_group, std::nullopt);
    EXPECT_EQ(e.active()->history.undo_states.size(), steps + 1);

    // With the largest number in use the next is the smallest free one.
    doc::Document d = e.active()->doc();
    d.edit_layer(id(e, "C"), [](doc::Layer& l) { l.link_group = std::numeric_limits<std::uint64_t>::max(); });
    d.edit_layer(id(e, "Background"), [](doc::Layer& l) { l.link_group = std::numeric_limits<std::uint64_t>::max(); });
    d.edit_layer(id(e, "G"), [](doc::Layer& l) { l.link_group = 1; });
    e.active()->document = std::make_shared<const doc::Document>(std::move(d));
    select(e, {"A", "B"});
    run(e, "layer.linkLayers");
    EXPECT_EQ(layer(e, "A").link_group, 2u);

    Engine none;
    EXPECT_EQ(error_of(none, "layer.distribute.vertically"),
              "command `layer.distribute.vertically` is not available right now: select three or more layers to distribute");
}

TEST(LayerAlign, EdgesCentresReferencesAndLinkedLayers) {
    Engine e;
    open_linked(e);
    select(e, {"A", "B"});
    // B moves to x 10; A is already there (and C, linked to A, with it).
    EXPECT_EQ(run_and_undo(e, "layer.align.leftEdges", Json::object(), "Align"), Json({{"moved", 1}}));
    select(e, {"A", "B"});
    // A moves right by 40 and C, linked to it, follows.
    EXPECT_EQ(run(e, "layer.align.rightEdges", {{"to", "layers"}}), Json({{"moved", 2}}));
    EXPECT_EQ(bounds(e, "A"), (geom::Rect{50, 0, 60, 10}));
    EXPECT_EQ(bounds(e, "C"), (geom::Rect{70, 0, 80, 10}));  // followed A
    EXPECT_EQ(bounds(e, "B"), (geom::Rect{50, 0, 60, 10}));

    // One layer and no selection: the canvas; with a selection: its bounds.
    select(e, {"B"});
    run(e, "layer.align.bottomEdges");
    EXPECT_EQ(bounds(e, "B"), (geom::Rect{50, 50, 60, 60}));
    run(e, "select.rect", {{"x", 3}, {"y", 4}, {"width", 20}, {"height", 20}});
    run(e, "layer.align.horizontalCenters");
    EXPECT_EQ(bounds(e, "B"), (geom::Rect{8, 50, 18, 60}));
    run(e, "layer.align.topEdges", {{"to", "canvas"}});
    EXPECT_EQ(bounds(e, "B"), (geom::Rect{8, 0, 18, 10}));

    // A half-pixel difference of centres rounds toward up and left.
    Engine h;
    doc::Document d = doc::Document::new_empty("H", 4, 4, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(box("Three", {0, 0, 3, 1}));
    d.layers.push_back(box("Five", {0, 1, 5, 2}));
    h.add_document(std::move(d), std::nullopt);
    select(h, {"Three"});
    EXPECT_EQ(run(h, "layer.align.horizontalCenters"), Json({{"moved", 0}}));
    select(h, {"Five"});
    run(h, "layer.align.horizontalCenters");
    EXPECT_EQ(bounds(h, "Five"), (geom::Rect{-1, 1, 4, 2}));
}

TEST(LayerAlign, RefusalsAndLocks) {
    Engine e;
    open_linked(e);
    doc::Document d = e.active()->doc();
    const doc::LayerId adjustment = d.insert_layer(std::nullopt, doc::Layer::create("Levels", doc::AdjustmentContent{doc::Levels{}}));
    e.active()->document = std::make_shared<const doc::Document>(std::move(d));
    select(e, {"Levels"});
    EXPECT_EQ(error_of(e, "layer.align.leftEdges", {{"to", "middle"}}), "the selected layers have no content to align");
    select(e, {"B", "Levels"});
    EXPECT_EQ(error_of(e, "layer.align.leftEdges", {{"to", "middle"}}),
              "invalid parameters for `layer.align.leftEdges`: `to` must be auto|layers|selection|canvas, not `middle`");
    EXPECT_EQ(error_of(e, "layer.align.leftEdges", {{"to", "selection"}}), "there is no selection to align to");
    EXPECT_EQ(run(e, "layer.align.leftEdges"), Json({{"moved", 0}}));  // B alone has bounds
    run(e, "select.all");
    run(e, "select.inverse");
    EXPECT_EQ(error_of(e, "layer.align.leftEdges", {{"to", "selection"}}), "nothing to align to");
    (void)adjustment;

    select(e, {"A", "B"});
    doc::Document locked = e.active()->doc();
    locked.edit_layer(id(e, "G"), [](doc::Layer& l) { l.locks.position = true; });
    e.active()->document = std::make_shared<const doc::Document>(std::move(locked));
    const std::string before = testing::snapshot(e);
    EXPECT_EQ(error_of(e, "layer.align.rightEdges"), "layer \"C\" is position-locked");  // C follows A
    EXPECT_EQ(testing::snapshot(e), before);
}

TEST(LayerDistribute, EdgesAndEqualGaps) {
    Engine e;
    doc::Document d = doc::Document::new_empty("D", 200, 50, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(box("P", {0, 0, 10, 10}));
    d.layers.push_back(box("Q", {10, 0, 20, 10}));
    d.layers.push_back(box("R", {40, 0, 50, 10}));
    e.add_document(std::move(d), std::nullopt);
    select(e, {"P", "Q", "R"});
    EXPECT_EQ(run_and_undo(e, "layer.distribute.leftEdges", {{"ignored", 1}}, "Distribute"), Json({{"moved", 1}}));
    select(e, {"P", "Q", "R"});
    run(e, "layer.distribute.leftEdges");
    EXPECT_EQ(bounds(e, "Q"), (geom::Rect{20, 0, 30, 10}));

    Engine g;
    doc::Document gd = doc::Document::new_empty("G", 200, 50, color::ColorMode::Rgb, color::SampleType::U8);
    gd.layers.push_back(box("P", {0, 0, 10, 10}));
    gd.layers.push_back(box("Q", {30, 0, 35, 10}));
    gd.layers.push_back(box("R", {90, 0, 100, 10}));
    gd.layers.push_back(doc::Layer::create("Empty", doc::RasterContent{}));
    g.add_document(std::move(gd), std::nullopt);
    select(g, {"P", "Q", "R"});
    run(g, "layer.distribute.horizontally");
    EXPECT_EQ(bounds(g, "Q"), (geom::Rect{48, 0, 53, 10}));  // gap 37.5, 47.5 rounds to 48
    select(g, {"P", "Q", "Empty"});
    EXPECT_EQ(error_of(g, "layer.distribute.topEdges"), "distributing needs three or more layers with content");
}

TEST(LayerMoves, RasterAndVectorSidesMove) {
    doc::Document d = doc::Document::new_empty("M", 50, 50, color::ColorMode::Rgb, color::SampleType::U8);
    doc::Layer l = box("L", {0, 0, 2, 2});
    l.mask = doc::LayerMask::reveal_all();
    l.mask->surface.fill_rect({0, 0, 1, 1}, std::array<float, 1>{0});
    l.mask->linked = false;
    doc::Path p;
    p.subpaths.push_back({true, {doc::Knot::corner({1, 1}), doc::Knot::corner({3, 1}), doc::Knot::corner({3, 3})}, doc::PathOp::Combine});
    l.vector_mask = doc::VectorMask{p};
    d.layers.push_back(std::move(l));
    doc::ShapeContent shape;
    shape.path = p;
    shape.fill = doc::SolidFill{color::Color::rgb(0, 0, 1)};
    d.layers.push_back(doc::Layer::create("Shape", std::move(shape)));
    const doc::LayerId a = d.layers[0].id, s = d.layers[1].id;
    ASSERT_TRUE(apply_layer_moves(d, {{a, 5, 6}, {s, 10, 0}}));
    const doc::Layer& moved = *d.layer(a);
    EXPECT_EQ(moved.content_as<doc::RasterContent>()->surface.content_bounds(), (geom::Rect{5, 6, 7, 8}));
    EXPECT_EQ(moved.mask->surface.content_bounds(), (geom::Rect{0, 0, 1, 1}));  // unlinked: stays
    EXPECT_EQ(moved.vector_mask->path.subpaths[0].knots[0].anchor, (geom::Point{6, 7}));
    const auto* sc = d.layer(s)->content_as<doc::ShapeContent>();
    EXPECT_EQ(sc->path.subpaths[0].knots[0].anchor, (geom::Point{11, 1}));
    ASSERT_TRUE(sc->cache);
    EXPECT_EQ(sc->cache->content_bounds().x0, 11);  // drawn again where the path now is
    EXPECT_EQ(apply_layer_moves(d, {{424242, 1, 0}}).error().message(), "no such layer LayerId(424242)");
}

}  // namespace
}  // namespace lf::commands
