#include "doc/layer_id.h"

#include <gtest/gtest.h>

#include <thread>
#include <unordered_set>
#include <vector>

#include "doc/document.h"

namespace lf::doc {
namespace {

TEST(LayerId, FreshIdsAreUniqueAcrossThreads) {
    std::vector<std::vector<LayerId>> taken(8);
    std::vector<std::thread> threads;
    for (auto& t : taken)
        threads.emplace_back([&t] {
            for (int i = 0; i < 2000; ++i) t.push_back(new_layer_id());
        });
    for (auto& t : threads) t.join();
    std::unordered_set<LayerId> all;
    for (const auto& t : taken) all.insert(t.begin(), t.end());
    EXPECT_EQ(all.size(), 16000u);
    EXPECT_EQ(all.count(0), 0u);
}

TEST(LayerId, RaisingNeverLowers) {
    const LayerId now = peek_next_layer_id();
    raise_layer_ids_past(5);
    EXPECT_GE(peek_next_layer_id(), now);
    raise_layer_ids_past(now + 10);
    EXPECT_EQ(peek_next_layer_id(), now + 11);
    EXPECT_EQ(new_layer_id(), now + 11);
}

Document loaded(LayerId base) {
    // A document as a loader builds it, keeping the stored ids base, base+1,
    // base+2 (and taking none from the counter).
    Document d;
    d.size = {100, 100};
    Layer child;
    child.name = "child";
    child.id = base + 2;
    Layer g;
    g.name = "group";
    g.content = GroupContent{LayerList{child}, true, std::nullopt, {}};
    g.id = base + 1;
    Layer top;
    top.name = "top";
    top.id = base;
    d.insert_layer(std::nullopt, g);
    d.insert_layer(std::nullopt, top);
    Slice follows;
    follows.id = 1;
    follows.origin = SliceOrigin::Layer;
    follows.layer = base + 2;
    Slice orphan;
    orphan.id = 2;
    orphan.origin = SliceOrigin::Layer;
    orphan.layer = base + 99;
    d.slices.list = {follows, orphan};
    LayerComp comp;
    comp.states = {CompState{base, true, {}, {}}, CompState{base + 2, false, {}, {}}};
    d.layer_comps = {comp};
    d.last_document_state = comp;
    d.variables.defs = {VariableDef{"v", base + 1, VarVisibility{}}};
    return d;
}

TEST(LayerId, LoadedIdsWithinTheLeadAreKept) {
    const LayerId counter = peek_next_layer_id();
    // A small largest id: kept, and the counter is not lowered.
    Document small = loaded(5);
    EXPECT_TRUE(small.reconcile_loaded_ids().kept_stored_ids);
    EXPECT_EQ(small.layer_path(7), (IndexPath{0, 0}));
    EXPECT_GE(peek_next_layer_id(), counter);

    // Exactly kMaxStoredIdLead above the counter is still kept; the counter
    // moves past it.
    const LayerId edge = peek_next_layer_id() + kMaxStoredIdLead - 2;
    Document far = loaded(edge);
    const auto r = far.reconcile_loaded_ids();
    EXPECT_TRUE(r.kept_stored_ids);
    EXPECT_TRUE(r.remapped.empty());
    EXPECT_EQ(peek_next_layer_id(), edge + 3);
    EXPECT_NE(new_layer_id(), edge + 2);
}

TEST(LayerId, LoadedIdsTooFarAheadAreReplacedAndReferencesFollow) {
    const LayerId base = peek_next_layer_id() + kMaxStoredIdLead - 1;  // largest = base + 2: one past the lead
    Document d = loaded(base);
    const LayerId counter = peek_next_layer_id();
    const auto r = d.reconcile_loaded_ids();
    EXPECT_FALSE(r.kept_stored_ids);
    EXPECT_LT(peek_next_layer_id(), base);  // the counter did not jump
    ASSERT_EQ(r.remapped.size(), 3u);
    // Fresh ids in walk order: group, child, top.
    EXPECT_EQ(r.remapped.at(base + 1), counter);
    EXPECT_EQ(r.remapped.at(base + 2), counter + 1);
    EXPECT_EQ(r.remapped.at(base), counter + 2);
    EXPECT_EQ(d.layer(counter + 1)->name, "child");
    EXPECT_EQ(d.layer(base), nullptr);

    EXPECT_EQ(d.slices.list[0].layer, counter + 1);
    EXPECT_EQ(d.slices.list[0].origin, SliceOrigin::Layer);
    // The slice whose layer never existed is detached and becomes a user slice.
    EXPECT_FALSE(d.slices.list[1].layer);
    EXPECT_EQ(d.slices.list[1].origin, SliceOrigin::User);
    EXPECT_EQ(d.layer_comps[0].states[0].layer, counter + 2);
    EXPECT_EQ(d.layer_comps[0].states[1].layer, counter + 1);
    EXPECT_EQ(d.last_document_state->states[1].layer, counter + 1);
    EXPECT_EQ(d.variables.defs[0].layer, counter);
    EXPECT_TRUE(d.layer_comps[0].missing_layers(d).empty());
}

}  // namespace
}  // namespace lf::doc
