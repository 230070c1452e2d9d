#include "psd/layer_tree.h"

#include <gtest/gtest.h>

#include "psd/layer_view.h"

namespace lf::psd {
namespace {

LayerRecord with_divider(SectionDivider::Kind kind) {
    LayerRecord r;
    r.blocks.push_back(section_divider_block(kind));
    return r;
}
LayerRecord plain() { return LayerRecord{}; }
constexpr auto kBound = SectionDivider::Kind::BoundingDivider;
constexpr auto kOpen = SectionDivider::Kind::OpenFolder;
constexpr auto kClosed = SectionDivider::Kind::ClosedFolder;

TEST(LayerTree, GroupsFromDividers) {
    // bottom first: divider, layer, [divider, layer, folder], folder, layer
    std::vector<LayerRecord> layers = {with_divider(kBound), plain(), with_divider(kBound), plain(),
                                       with_divider(kClosed), with_divider(kOpen), plain()};
    const LayerTree tree = build_layer_tree(layers);
    ASSERT_EQ(tree.roots.size(), 2u);
    const LayerNode& outer = tree.nodes[tree.roots[0]];
    EXPECT_EQ(outer.kind, LayerNode::Kind::Group);
    EXPECT_EQ(outer.record, 5u);
    EXPECT_EQ(outer.divider, 0u);
    ASSERT_EQ(outer.children.size(), 2u);
    EXPECT_EQ(tree.nodes[outer.children[0]].record, 1u);
    const LayerNode& inner = tree.nodes[outer.children[1]];
    EXPECT_EQ(inner.record, 4u);
    EXPECT_EQ(inner.divider, 2u);
    EXPECT_EQ(tree.nodes[tree.roots[1]].record, 6u);

    std::vector<std::pair<std::size_t, std::size_t>> order;
    walk_layer_tree(tree, [&](const LayerNode& n, std::size_t depth) { order.emplace_back(n.record, depth); });
    EXPECT_EQ(order, (std::vector<std::pair<std::size_t, std::size_t>>{{5, 0}, {1, 1}, {4, 1}, {3, 2}, {6, 0}}));
}

TEST(LayerTree, UnbalancedDividers) {
    // A folder with no divider below it is an empty group; a divider never closed disappears.
    const LayerTree tree = build_layer_tree(std::vector<LayerRecord>{with_divider(kOpen), with_divider(kBound), plain()});
    ASSERT_EQ(tree.roots.size(), 2u);
    EXPECT_EQ(tree.nodes[tree.roots[0]].kind, LayerNode::Kind::Group);
    EXPECT_TRUE(tree.nodes[tree.roots[0]].children.empty());
    EXPECT_FALSE(tree.nodes[tree.roots[0]].divider);
    EXPECT_EQ(tree.nodes[tree.roots[1]].record, 2u);
}

TEST(LayerTree, HundredThousandNestedGroupsBuildWalkAndFree) {
    constexpr std::size_t depth = 100000;
    std::vector<LayerRecord> layers;
    layers.reserve(2 * depth + 1);
    for (std::size_t i = 0; i < depth; ++i) layers.push_back(with_divider(kBound));
    layers.push_back(plain());
    for (std::size_t i = 0; i < depth; ++i) layers.push_back(with_divider(kOpen));
    std::size_t visited = 0, deepest = 0;
    {
        const LayerTree tree = build_layer_tree(layers);
        walk_layer_tree(tree, [&](const LayerNode&, std::size_t d) {
            ++visited;
            deepest = std::max(deepest, d);
        });
    }
    EXPECT_EQ(visited, depth + 1);
    EXPECT_EQ(deepest, depth);
}

TEST(LayerView, NamesIdsAndDividers) {
    LayerRecord r;
    r.name = {0xE9};
    EXPECT_EQ(layer_name(r), "\xC3\xA9");
    r.name = {'o', 'k'};
    EXPECT_EQ(layer_name(r), "ok");
    r.blocks.push_back(unicode_name_block("Ébène"));
    EXPECT_EQ(layer_name(r), "Ébène");
    EXPECT_EQ(unicode_name_block("abc").data.size(), 12u);
    EXPECT_FALSE(layer_id(r));
    r.blocks.push_back({fourcc("8BIM"), fourcc("lyid"), {0, 0, 1, 0}, std::nullopt});
    EXPECT_EQ(layer_id(r), 256u);

    // Divider block sizes 4, 12 and 16.
    EXPECT_EQ(section_divider_block(kOpen).data.size(), 4u);
    const auto twelve = section_divider_block(kOpen, 0, PsdBlendMode::of(PsdBlendMode::Kind::PassThrough));
    EXPECT_EQ(twelve.data.size(), 12u);
    auto p = layer_property(section_divider_block(kBound, 0, PsdBlendMode::of(PsdBlendMode::Kind::Normal), 1));
    ASSERT_TRUE(p && *p);
    const auto& d = std::get<SectionDivider>(**p);
    EXPECT_EQ(d.kind, kBound);
    EXPECT_EQ(d.sub_type, 1u);

    // A broken "lsct" gives way to a valid "lsdk".
    LayerRecord g;
    TaggedBlock broken = section_divider_block(kOpen, 0, PsdBlendMode::of(PsdBlendMode::Kind::Normal));
    broken.data[4] = 'X';
    EXPECT_EQ(layer_property(broken).error().kind, PsdError::Kind::InvalidSignature);
    g.blocks.push_back(broken);
    TaggedBlock lsdk = section_divider_block(kClosed);
    lsdk.key = fourcc("lsdk");
    g.blocks.push_back(lsdk);
    EXPECT_EQ(section_divider(g)->kind, kClosed);

    EXPECT_EQ(layer_property({fourcc("8BIM"), fourcc("iOpa"), {}, std::nullopt}).error(), PsdError::unexpected_end(0, 1));
    EXPECT_FALSE(*layer_property({fourcc("8BIM"), fourcc("zzzz"), {}, std::nullopt}));
    EXPECT_EQ(default_blending_ranges(3).size(), 32u);
}

TEST(LayerView, ChannelPlaneUsesTheRightRectangle) {
    LayerRecord r;
    r.rect = {0, 0, 2, 3};
    r.channels.push_back({0, Compression::of(Compression::Kind::Raw), Bytes(6, 1)});
    r.channels.push_back({-2, Compression::of(Compression::Kind::Raw), Bytes(6, 2)});
    EXPECT_EQ(channel_plane(r, 0, 8, false)->size(), 6u);
    EXPECT_EQ(channel_plane(r, -2, 8, false)->size(), 6u);  // no mask data: the layer rectangle
    LayerMaskData m;
    m.rect = {0, 0, 1, 4};
    r.mask = m;
    EXPECT_EQ(channel_plane(r, -2, 8, false)->size(), 4u);
    EXPECT_EQ(channel_plane(r, 5, 8, false).error().message(), "invalid data: layer has no channel 5");
    r.rect = {0, 0, 1, 300001};
    EXPECT_EQ(channel_plane(r, 0, 8, false).error().message(), "limit exceeded: layer dimensions exceed 300000");
}

}  // namespace
}  // namespace lf::psd
