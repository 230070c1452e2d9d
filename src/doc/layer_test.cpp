#include "doc/layer.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "doc/document.h"

namespace lf::doc {
namespace {

Layer painted(std::string name, float red) {
    raster::Surface s(color::kRgba8);
    const float px[] = {red, 0, 0, 1};
    s.set_pixel_f32(3, 4, px);
    return Layer::create(std::move(name), RasterContent{s});
}

const raster::Surface& surface_of(const Layer& l) { return l.content_as<RasterContent>()->surface; }

TEST(Sharing, ACopyIsASnapshotThatEditsNeverReach) {
    Document doc = Document::new_empty("s", 10, 10, color::ColorMode::Rgb, color::SampleType::U8);
    const LayerId a = doc.insert_layer(std::nullopt, painted("a", 0.2f));
    Layer g = Layer::create_group("g", LayerList{painted("b", 0.4f), painted("c", 0.6f)});
    const LayerId gid = doc.insert_layer(std::nullopt, g);
    const LayerId c = g.children()[1].id;

    const Document snapshot = doc;
    // Copies share every node.
    EXPECT_TRUE(doc.layers.shares(0, snapshot.layers, 0));
    EXPECT_TRUE(doc.layers.shares(1, snapshot.layers, 1));

    ASSERT_TRUE(doc.edit_layer(c, [](Layer& l) {
        l.name = "c2";
        const float px[] = {1, 1, 1, 1};
        l.content_as<RasterContent>()->surface.set_pixel_f32(3, 4, px);
    }));

    // The snapshot still sees the old name and pixels.
    EXPECT_EQ(snapshot.layer(c)->name, "c");
    float px[4];
    surface_of(*snapshot.layer(c)).pixel_f32(3, 4, px);
    EXPECT_NEAR(px[0], 0.6f, 1e-2);
    surface_of(*doc.layer(c)).pixel_f32(3, 4, px);
    EXPECT_EQ(px[0], 1.0f);
    EXPECT_EQ(doc.layer(c)->name, "c2");

    // Only the path to the edited layer was copied: layer a and the group's
    // other child are still shared with the snapshot.
    EXPECT_TRUE(doc.layers.shares(0, snapshot.layers, 0));
    EXPECT_FALSE(doc.layers.shares(1, snapshot.layers, 1));
    EXPECT_TRUE(doc.layer(gid)->children().shares(0, snapshot.layer(gid)->children(), 0));
    // Unchanged pixel tiles are shared even by the copied layer's neighbours.
    EXPECT_EQ(surface_of(*doc.layer(a)).tiles.begin()->second, surface_of(*snapshot.layer(a)).tiles.begin()->second);

    // Structural edits leave the snapshot alone too.
    doc.remove_layer(a);
    doc.move_layer_by(c, -1);
    EXPECT_EQ(snapshot.layers.size(), 2u);
    EXPECT_EQ(snapshot.layer_path(c), (IndexPath{1, 1}));
}

TEST(Sharing, UnsharedNodesAreEditedInPlace) {
    LayerList list{painted("x", 0.1f)};
    const Layer* before = &list[0];
    list.edit(0, [](Layer& l) { l.name = "y"; });
    EXPECT_EQ(&list[0], before);  // nobody else held it: no copy
    const LayerList copy = list;
    list.edit(0, [](Layer& l) { l.name = "z"; });
    EXPECT_NE(&list[0], before);
    EXPECT_EQ(copy[0].name, "y");

    // take() of a shared node copies, of an unshared one moves.
    LayerList other = list;
    Layer taken = list.take(0);
    EXPECT_EQ(taken.name, "z");
    EXPECT_EQ(other[0].name, "z");
    EXPECT_TRUE(list.empty());
}

TEST(Sharing, ListOperationsCheckPositions) {
    LayerList list{painted("a", 0), painted("b", 0), painted("c", 0)};
    list.move(0, 2);
    EXPECT_EQ(list[2].name, "a");
    list.insert(3, painted("d", 0));
    EXPECT_EQ(list.back().name, "d");
    EXPECT_THROW(list.insert(9, painted("e", 0)), Panic);
    EXPECT_THROW((void)list[4], Panic);
    EXPECT_THROW(list.take(4), Panic);
    std::vector<std::string> names;
    for (const Layer& l : list) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "a", "d"}));
}

// A chain of nested groups `levels` deep with a pixel layer at the bottom.
Layer nested(std::size_t levels) {
    Layer l = Layer::create("leaf", RasterContent{});
    for (std::size_t i = 0; i < levels; ++i) l = Layer::create_group("g", LayerList{std::move(l)});
    return l;
}

TEST(Depth, WalksStopOneLevelPastTheLimit) {
    Document ok = Document::new_empty("d", 1, 1, color::ColorMode::Rgb, color::SampleType::U8);
    ok.insert_layer(std::nullopt, nested(kMaxGroupDepth));
    EXPECT_EQ(ok.max_group_depth(), kMaxGroupDepth);
    EXPECT_EQ(ok.layer_index_paths().size(), kMaxGroupDepth + 1);

    // A hostile tree thousands of levels deep: walks neither recurse without
    // bound nor pretend the tree is valid.
    Document deep = Document::new_empty("d", 1, 1, color::ColorMode::Rgb, color::SampleType::U8);
    Layer chain = nested(20000);
    deep.insert_layer(std::nullopt, chain);
    EXPECT_EQ(deep.max_group_depth(), kMaxWalkLevel);
    EXPECT_EQ(deep.layer_index_paths().size(), kMaxWalkLevel + 1);
    EXPECT_EQ(deep.unique_layer_name("g"), "g 1");
    chain.assign_new_ids();
    EXPECT_FALSE(chain.has_unbounded_adjustment());
    EXPECT_EQ(deep.capture_comp_states().size(), kMaxWalkLevel + 1);
}

TEST(Depth, DroppingADeepTreeNeedsLittleStack) {
    // Built and dropped on a thread with a 256 KiB stack: a recursive teardown
    // of 20000 nested groups would overflow it.
    struct Job {
        static void* run(void*) {
            Layer chain = nested(20000);
            Document d = Document::new_empty("d", 1, 1, color::ColorMode::Rgb, color::SampleType::U8);
            d.insert_layer(std::nullopt, std::move(chain));
            const Document copy = d;  // a shared subtree is released, not torn down
            d = Document{};
            return nullptr;
        }
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, &Job::run, nullptr), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
}

}  // namespace
}  // namespace lf::doc
