#include "doc/document.h"

#include <gtest/gtest.h>

namespace lf::doc {
namespace {

Layer pixel(std::string name) { return Layer::create(std::move(name), RasterContent{raster::Surface(color::kRgba8)}); }
Layer group(std::string name, std::vector<Layer> children) {
    return Layer::create_group(std::move(name), LayerList(std::move(children)));
}

std::vector<std::string> names_in_walk_order(const Document& d) {
    std::vector<std::string> out;
    for (const auto& e : d.layer_index_paths()) out.push_back(e.layer->name);
    return out;
}

// bottom: A, G1 { B, G2 { C } }, D :top
struct Tree : ::testing::Test {
    Document doc = Document::new_empty("t", 100, 100, color::ColorMode::Rgb, color::SampleType::U8);
    LayerId a, g1, b, g2, c, d;
    void SetUp() override {
        Layer la = pixel("A"), lb = pixel("B"), lc = pixel("C"), ld = pixel("D");
        a = la.id, b = lb.id, c = lc.id, d = ld.id;
        Layer lg2 = group("G2", {lc});
        g2 = lg2.id;
        Layer lg1 = group("G1", {lb, lg2});
        g1 = lg1.id;
        for (Layer* l : {&la, &lg1, &ld}) doc.insert_layer(std::nullopt, *l);
    }
};

TEST_F(Tree, WalkOrderAndLookups) {
    const auto entries = doc.layer_index_paths();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(names_in_walk_order(doc), (std::vector<std::string>{"A", "G1", "B", "G2", "C", "D"}));
    EXPECT_EQ(entries[4].path, (IndexPath{1, 1, 0}));
    EXPECT_EQ(entries[4].depth, 2u);
    EXPECT_EQ(doc.layer_path(c), (IndexPath{1, 1, 0}));
    EXPECT_EQ(doc.layer(c)->name, "C");
    EXPECT_EQ(doc.layer_at(IndexPath{1, 1, 0}), doc.layer(c));
    EXPECT_FALSE(doc.layer_path(424242424242));
    EXPECT_EQ(doc.layer(424242424242), nullptr);
    // Paths through a non-group or past a list's end address nothing.
    EXPECT_EQ(doc.layer_at(IndexPath{0, 0}), nullptr);
    EXPECT_EQ(doc.layer_at(IndexPath{1, 2}), nullptr);
    EXPECT_EQ(doc.layer_at(IndexPath{}), nullptr);
    EXPECT_EQ(doc.max_group_depth(), 2u);
}

TEST_F(Tree, InsertGoesAboveTheAnchorInItsOwnList) {
    // Anchor at the top of a group: the new layer tops that group, not the document.
    const LayerId e = doc.insert_layer(c, pixel("E"));
    EXPECT_EQ(doc.layer_path(e), (IndexPath{1, 1, 1}));
    const LayerId f = doc.insert_layer(b, pixel("F"));
    EXPECT_EQ(doc.layer_path(f), (IndexPath{1, 1}));
    EXPECT_EQ(doc.layer_path(g2), (IndexPath{1, 2}));
    // Unknown or no anchor: on top of the document.
    const LayerId g = doc.insert_layer(987654321987, pixel("G"));
    EXPECT_EQ(doc.layer_path(g), (IndexPath{3}));
    const LayerId h = doc.insert_layer(std::nullopt, pixel("H"));
    EXPECT_EQ(doc.layer_path(h), (IndexPath{4}));

    Document empty = Document::new_empty("e", 1, 1, color::ColorMode::Rgb, color::SampleType::U8);
    EXPECT_TRUE(empty.layer_index_paths().empty());
    EXPECT_EQ(empty.max_group_depth(), 0u);
    const LayerId x = empty.insert_layer(a, pixel("X"));
    EXPECT_EQ(empty.layer_path(x), (IndexPath{0}));
}

TEST_F(Tree, RemoveTakesTheSubtree) {
    auto removed = doc.remove_layer(g1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->name, "G1");
    ASSERT_EQ(removed->children().size(), 2u);
    EXPECT_EQ(removed->children()[1].children()[0].id, c);
    EXPECT_EQ(names_in_walk_order(doc), (std::vector<std::string>{"A", "D"}));
    EXPECT_FALSE(doc.remove_layer(g1));
    EXPECT_FALSE(doc.remove_layer(c));
}

TEST_F(Tree, MoveStaysInItsList) {
    struct Case {
        LayerId* id;
        std::int32_t offset;
        bool moved;
        const char* order;
    };
    const Case cases[] = {
        {&a, 0, true, "A G1 B G2 C D"},       {&a, 2, true, "G1 B G2 C D A"},
        {&a, 1, false, "G1 B G2 C D A"},      {&a, -3, false, "G1 B G2 C D A"},
        {&b, 1, true, "G1 G2 C B D A"},       {&c, 1, false, "G1 G2 C B D A"},
        {&c, -1, false, "G1 G2 C B D A"},     {&d, -1, true, "D G1 G2 C B A"},
        {&d, INT32_MIN, false, "D G1 G2 C B A"}, {&d, INT32_MAX, false, "D G1 G2 C B A"},
    };
    for (const auto& cs : cases) {
        EXPECT_EQ(doc.move_layer_by(*cs.id, cs.offset), cs.moved) << cs.order;
        std::string order;
        for (const auto& n : names_in_walk_order(doc)) order += (order.empty() ? "" : " ") + n;
        EXPECT_EQ(order, cs.order);
    }
    EXPECT_FALSE(doc.move_layer_by(123456789012, 0));
}

TEST_F(Tree, LocksAreInheritedFlagByFlag) {
    doc.edit_layer(g1, [](Layer& l) { l.locks.position = true; });
    doc.edit_layer(g2, [](Layer& l) { l.locks.all = true; });
    doc.edit_layer(c, [](Layer& l) { l.locks.pixels = true; });
    EXPECT_EQ(doc.locks_of(c), (Locks{false, true, true, false, true}));
    EXPECT_EQ(doc.locks_of(b), (Locks{false, false, true, false, false}));
    EXPECT_EQ(doc.locks_of(a), Locks{});
    EXPECT_EQ(doc.locks_of(55555555555), Locks{});
    // A path that runs off the tree adds nothing for the missing part.
    EXPECT_EQ(doc.inherited_locks(IndexPath{1, 1, 7}), (Locks{false, false, true, false, true}));
}

TEST_F(Tree, UniqueNamesLookAcrossTheWholeTree) {
    doc.edit_layer(b, [](Layer& l) { l.name = "Layer 1"; });
    doc.edit_layer(d, [](Layer& l) { l.name = "Layer 3"; });
    EXPECT_EQ(doc.unique_layer_name("Layer"), "Layer 2");
    doc.edit_layer(c, [](Layer& l) { l.name = "Layer 2"; });
    EXPECT_EQ(doc.unique_layer_name("Layer"), "Layer 4");
    EXPECT_EQ(doc.unique_layer_name("G1"), "G1 1");  // never the base alone
    Document empty = Document::new_empty("e", 1, 1, color::ColorMode::Rgb, color::SampleType::U8);
    EXPECT_EQ(empty.unique_layer_name("Layer"), "Layer 1");
}

TEST_F(Tree, ArtboardsAreTopLevelGroups) {
    doc.edit_layer(g1, [](Layer& l) { l.content_as<GroupContent>()->artboard = Artboard{{0, 0, 50, 50}, {}, "A4"}; });
    const auto boards = doc.artboards();
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].name, "G1");
    EXPECT_EQ(boards[0].id, g1);
    EXPECT_EQ(boards[0].artboard->preset, "A4");
    EXPECT_EQ(doc.artboard_of(g1), g1);
    EXPECT_EQ(doc.artboard_of(c), g1);
    EXPECT_FALSE(doc.artboard_of(a));
    EXPECT_FALSE(doc.artboard_of(99999999999));
    doc.edit_layer(g1, [](Layer& l) { l.content_as<GroupContent>()->artboard.reset(); });
    EXPECT_FALSE(doc.artboard_of(c));  // a plain group holds no artboard
}

TEST(Layer, AssignNewIdsRenumbersTheSubtreeInOrder) {
    Layer g = group("G", {pixel("a"), group("h", {pixel("b")}), pixel("c")});
    g.psd_id = 7;
    g.edit_children([](LayerList& ch) { ch.edit(0, [](Layer& l) { l.psd_id = 9; }); });
    const LayerId before = peek_next_layer_id();
    g.assign_new_ids();
    EXPECT_EQ(g.id, before);
    EXPECT_EQ(g.children()[0].id, before + 1);
    EXPECT_EQ(g.children()[1].id, before + 2);
    EXPECT_EQ(g.children()[1].children()[0].id, before + 3);
    EXPECT_EQ(g.children()[2].id, before + 4);
    EXPECT_FALSE(g.psd_id);
    EXPECT_FALSE(g.children()[0].psd_id);
}

TEST(Layer, UnboundedAdjustments) {
    Layer adj = Layer::create("adj", AdjustmentContent{Invert{}});
    EXPECT_TRUE(adj.has_unbounded_adjustment());
    Layer clipped = adj;
    clipped.clipped = true;
    EXPECT_FALSE(clipped.has_unbounded_adjustment());

    Layer pass = group("p", {pixel("x"), group("q", {adj})});
    pass.blend = color::BlendMode::PassThrough;
    pass.edit_children([](LayerList& ch) { ch.edit(1, [](Layer& q) { q.blend = color::BlendMode::PassThrough; }); });
    EXPECT_TRUE(pass.has_unbounded_adjustment());
    pass.blend = color::BlendMode::Normal;  // an isolated group keeps its adjustments inside
    EXPECT_FALSE(pass.has_unbounded_adjustment());
    EXPECT_FALSE(pixel("x").has_unbounded_adjustment());
}

TEST(Layer, LabelColorsParseLeniently) {
    struct Case {
        const char* text;
        std::optional<LabelColor> color;
    };
    const Case cases[] = {
        {"none", LabelColor::None},     {"No Color", LabelColor::None}, {" NOCOLOR\t", LabelColor::None},
        {"Red", LabelColor::Red},       {"orange", LabelColor::Orange}, {"YELLOW", LabelColor::Yellow},
        {"green", LabelColor::Green},   {"blue", LabelColor::Blue},     {"violet", LabelColor::Violet},
        {"grey", LabelColor::Gray},     {"Gray", LabelColor::Gray},     {"\u3000blue\u00a0", LabelColor::Blue},
        {"purple", std::nullopt},       {"no  color", std::nullopt},    {"", std::nullopt},
        {"r\u00e9d", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_label_color(c.text), c.color) << c.text;
    EXPECT_EQ(content_kind_word(LayerContent{TextContent{}}), "Type");
    EXPECT_EQ(content_kind_word(LayerContent{SmartContent{}}), "Smart Object");
    EXPECT_EQ(content_kind_word(LayerContent{RasterContent{}}), "Pixel");
}

TEST(Document, BackgroundLayerRule) {
    Document doc = Document::new_empty("b", 10, 10, color::ColorMode::Rgb, color::SampleType::U8);
    EXPECT_EQ(doc.background_layer(), nullptr);
    Layer bg = pixel("Background");
    bg.locks.transparency = bg.locks.position = true;
    const LayerId id = doc.insert_layer(std::nullopt, bg);
    doc.insert_layer(std::nullopt, pixel("top"));
    ASSERT_NE(doc.background_layer(), nullptr);
    EXPECT_EQ(doc.background_layer()->id, id);

    struct Case {
        void (*change)(Layer&);
        bool background;
    };
    const Case cases[] = {
        {[](Layer& l) { l.visible = false; }, true},  // still the Background layer, just hidden
        {[](Layer& l) { l.locks.position = false; }, false},
        {[](Layer& l) { l.locks.transparency = false; }, false},
        {[](Layer& l) { l.clipped = true; }, false},
        {[](Layer& l) { l.content = FillContent{}; }, false},
    };
    for (const auto& c : cases) {
        Document copy = doc;
        copy.edit_layer(id, c.change);
        EXPECT_EQ(copy.background_layer() != nullptr, c.background);
    }
    doc.move_layer_by(id, 1);  // only the bottom layer qualifies
    EXPECT_EQ(doc.background_layer(), nullptr);
}

TEST(Document, NewEmptyDefaults) {
    const LayerId before = peek_next_layer_id();
    const Document d = Document::new_empty("n", 640, 480, color::ColorMode::Cmyk, color::SampleType::U16);
    EXPECT_GE(d.id, before);
    EXPECT_EQ(d.resolution_dpi, 72.0f);
    EXPECT_EQ(d.global_light, (GlobalLight{120, 30}));
    EXPECT_TRUE(d.measurement.scale.is_default());
    EXPECT_TRUE(d.text_styles.paragraph.empty());
    EXPECT_EQ(d.text_styles.basic.name, "Basic Paragraph");
    EXPECT_EQ(d.text_styles.basic.id, 0u);
    EXPECT_TRUE(d.slices.group_name.empty());
    EXPECT_FALSE(d.icc_profile || d.selection || d.quick_mask || d.timeline || d.work_path || d.clipping_path);
    EXPECT_EQ(d.canvas_rect(), (geom::Rect{0, 0, 640, 480}));
    // Documents draw their ids from the layer counter.
    EXPECT_NE(Document::new_empty("m", 1, 1, color::ColorMode::Rgb, color::SampleType::U8).id, d.id);
}

}  // namespace
}  // namespace lf::doc
