// Open documents, the layer selection and the history of a DocState.

#include <gtest/gtest.h>

#include "doc/layer_id.h"
#include "engine/commit.h"
#include "engine/engine_test_util.h"

namespace lf::engine {
namespace {

using testing::document_with;
using testing::pixel_layer;

// A state over a document with layers whose ids are returned in list order.
struct Fixture {
    DocState state;
    std::vector<doc::LayerId> ids;
};

Fixture fixture(std::size_t layers) {
    std::vector<doc::Layer> list;
    for (std::size_t i = 0; i < layers; ++i) list.push_back(pixel_layer("L" + std::to_string(i)));
    Fixture f{DocState::open(document_with(std::move(list)), std::nullopt), {}};
    for (const auto& l : f.state.doc().layers) f.ids.push_back(l.id);
    return f;
}

TEST(DocStateOpen, TopmostLayerIsActiveAndTheDocumentClean) {
    Fixture f = fixture(3);
    EXPECT_EQ(f.state.active_layer, f.ids[2]);
    EXPECT_EQ(f.state.anchor_layer, f.ids[2]);
    EXPECT_EQ(f.state.selected_layers, std::vector<doc::LayerId>{f.ids[2]});
    EXPECT_FALSE(f.state.is_dirty());
    EXPECT_EQ(f.state.history.state_labels(), std::vector<std::string>{"Open"});
    Fixture empty = fixture(0);
    EXPECT_EQ(empty.state.active_layer, std::nullopt);
    EXPECT_EQ(empty.state.anchor_layer, std::nullopt);
    EXPECT_TRUE(empty.state.selected_layers.empty());
}

TEST(LayerSelection, NormalizeKeepsExistingSelectedIdsOnce) {
    Fixture f = fixture(3);
    auto& s = f.state;
    const doc::LayerId a = f.ids[0], b = f.ids[1], c = f.ids[2];
    const doc::LayerId gone = doc::new_layer_id();
    s.active_layer = b;
    s.selected_layers = {a, b, a, gone};
    s.normalize_selection();
    EXPECT_EQ(s.selected_layers, (std::vector<doc::LayerId>{a, b}));
    // The active layer outside the selection: it alone, the anchor follows.
    s.active_layer = c;
    s.anchor_layer = a;
    s.selected_layers = {a, b};
    s.normalize_selection();
    EXPECT_EQ(s.selected_layers, std::vector<doc::LayerId>{c});
    EXPECT_EQ(s.anchor_layer, c);
    // No active layer: empty selection, anchor untouched.
    s.active_layer.reset();
    s.anchor_layer = a;
    s.selected_layers = {a};
    s.normalize_selection();
    EXPECT_TRUE(s.selected_layers.empty());
    EXPECT_EQ(s.anchor_layer, a);
}

TEST(LayerSelection, SetFromListAndDocumentOrder) {
    Fixture f = fixture(5);
    auto& s = f.state;
    s.set_selection_from_list({doc::new_layer_id(), f.ids[4], f.ids[2], f.ids[4]});
    EXPECT_EQ(s.active_layer, f.ids[4]);
    EXPECT_EQ(s.anchor_layer, f.ids[4]);
    EXPECT_EQ(s.selected_layers, (std::vector<doc::LayerId>{f.ids[4], f.ids[2], f.ids[4]}));
    EXPECT_EQ(s.history.current_selection.selected, s.selected_layers);
    EXPECT_EQ(s.selected_layers_in_order(), (std::vector<doc::LayerId>{f.ids[2], f.ids[4]}));
    EXPECT_EQ(s.active_first_selection(), (std::vector<doc::LayerId>{f.ids[4], f.ids[2]}));
    // Nothing resolves: nothing changes.
    s.set_selection_from_list({doc::new_layer_id()});
    EXPECT_EQ(s.active_layer, f.ids[4]);
    // Active layer outside the selection.
    s.selected_layers = {f.ids[0]};
    EXPECT_EQ(s.selected_layers_in_order(), std::vector<doc::LayerId>{f.ids[4]});
}

TEST(LayerSelection, RestoreFallsBackWhenLayersAreGone) {
    Fixture f = fixture(3);
    auto& s = f.state;
    const doc::LayerId deleted = doc::new_layer_id();
    s.active_layer = f.ids[0];
    s.selected_layers = {f.ids[0], f.ids[1]};
    s.restore_selection({deleted, {deleted}});
    EXPECT_EQ(s.active_layer, f.ids[0]);
    EXPECT_EQ(s.selected_layers, (std::vector<doc::LayerId>{f.ids[0], f.ids[1]}));
    s.active_layer = deleted;
    s.restore_selection({deleted, {deleted}});
    EXPECT_EQ(s.active_layer, f.ids[2]);
    EXPECT_EQ(s.selected_layers, std::vector<doc::LayerId>{f.ids[2]});
}

TEST(SelectLayer, ChangesTheSelectionWithoutDirtyingACleanDocument) {
    Engine e;
    e.add_document(document_with({pixel_layer("A"), pixel_layer("B")}), std::nullopt);
    const doc::LayerId a = e.active()->doc().layers[0].id;
    ASSERT_TRUE(e.select_layer(a).has_value());
    EXPECT_EQ(e.active()->active_layer, a);
    EXPECT_FALSE(e.active()->is_dirty());
    EXPECT_EQ(e.active()->revision, 2u);
    EXPECT_EQ(e.active()->dirty_region, geom::Rect(0, 0, 0, 0));
    EXPECT_EQ(e.select_layer(123456789).error().message(), "no such layer LayerId(123456789)");
    // A changed document stays changed.
    DocState& s = *e.active();
    commit_document_edit(e, s, s.doc(), s.active_layer, "Edit");
    ASSERT_TRUE(e.select_layer(s.doc().layers[1].id).has_value());
    EXPECT_TRUE(s.is_dirty());
}

TEST(AddDocument, CollidingIdsDrawFreshOnes) {
    Engine e;
    e.prefs.performance.history_states = 0;
    e.add_document(document_with({}), std::nullopt);
    const std::uint64_t taken = e.documents[0].id();
    // The next two ids of the counter are taken by open documents as well.
    doc::Document d2 = document_with({});
    doc::Document d3 = document_with({});
    d2.id = doc::peek_next_layer_id();
    d3.id = d2.id + 1;
    e.add_document(std::move(d2), std::nullopt);
    e.add_document(std::move(d3), std::nullopt);
    doc::Document same = document_with({});
    same.id = taken;
    e.add_document(std::move(same), std::nullopt);
    std::set<std::uint64_t> ids;
    for (const auto& d : e.documents) ids.insert(d.id());
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(e.active_document, 3u);
    EXPECT_EQ(e.documents[3].history.state_limit, 1u);  // historyStates 0 reads as 1
    EXPECT_EQ(e.documents[3].history.memory_budget, 8192ull << 20);
}

TEST(History, LimitAndMemoryBudgetDropTheOldestStates) {
    Engine e;
    e.add_document(document_with({pixel_layer("A")}), std::nullopt);
    DocState& s = *e.active();
    s.history.state_limit = 3;
    for (int i = 0; i < 5; ++i) {
        doc::Document copy = s.doc();
        copy.name = std::to_string(i);
        commit_document_edit(e, s, std::move(copy), s.active_layer, "Step " + std::to_string(i));
    }
    EXPECT_EQ(s.history.state_labels(), (std::vector<std::string>{"Step 1", "Step 2", "Step 3", "Step 4"}));
    EXPECT_EQ(s.history.document_at(0)->name, "1");
    EXPECT_EQ(s.history.document_at(3), nullptr);
    // Each step paints a new 256 x 256 RGBA8 tile (256 KiB); a budget of
    // 600 KiB holds the current state and one older state, never fewer.
    s.history.state_limit = 50;
    s.history.memory_budget = 600 * 1024;
    for (int i = 0; i < 4; ++i) {
        doc::Document copy = s.doc();
        copy.edit_layer(s.doc().layers[0].id, [&](doc::Layer& l) {
            l.content_as<doc::RasterContent>()->surface.set_pixel_f32(300 * (i + 1), 0, std::array<float, 4>{1, 1, 1, 1});
        });
        commit_document_edit(e, s, std::move(copy), s.active_layer, "Paint");
    }
    EXPECT_EQ(s.history.undo_states.size(), 1u);
    EXPECT_TRUE(s.history.pop_last());
    EXPECT_FALSE(s.history.can_undo());
}

}  // namespace
}  // namespace lf::engine
