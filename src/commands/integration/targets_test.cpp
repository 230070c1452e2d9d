// Layer targets of commands and channel-restricted edits.

#include <gtest/gtest.h>

#include "engine/commit.h"
#include "engine/engine_test_util.h"
#include "engine/targets.h"
#include "commands/engine_names.h"

namespace lf::commands {
namespace {

TEST(ResolveLayerTarget, LockBeforeKindAndMasks) {
    doc::Layer inner = testing::pixel_layer("Inner");
    inner.mask = doc::LayerMask::reveal_all();
    const doc::LayerId inner_id = inner.id;
    doc::Layer group = doc::Layer::create_group("G");
    group.locks.all = true;
    group.edit_children([&](doc::LayerList& c) { c.push_back(std::move(inner)); });
    doc::Layer text = doc::Layer::create("T", doc::TextContent{});
    const doc::LayerId text_id = text.id;
    doc::Document d = testing::document_with({std::move(group), std::move(text)});
    EXPECT_EQ(resolve_layer_target(d, inner_id, Json::object()).error().message(),
              "Could not complete your request because the layer \"Inner\" is locked");
    EXPECT_TRUE(resolve_layer_target(d, inner_id, Json{{"target", "mask"}}));
    EXPECT_EQ(resolve_layer_target(d, text_id, Json::object()).error().message(), "not a pixel layer");
    EXPECT_EQ(resolve_layer_target(d, text_id, Json{{"target", "mask"}}).error().message(), "layer has no mask");
    EXPECT_EQ(resolve_layer_target(d, 55555555, nullptr).error().message(), "no such layer LayerId(55555555)");
}

TEST(TargetParam, KindsAndTargetTakingCommands) {
    EXPECT_EQ(parse_target_param(Json{{"target", "quickMask"}}).kind, TargetKind::QuickMask);
    EXPECT_EQ(parse_target_param(Json{{"target", "Mask"}}).kind, TargetKind::Pixels);
    EXPECT_EQ(parse_target_param(Json{{"target", {{"channel", 2}}}}), (CommandTarget{TargetKind::Channel, 2}));
    EXPECT_EQ(parse_target_param(Json{{"target", {{"channel", -1}}}}).kind, TargetKind::Pixels);
    EXPECT_TRUE(command_takes_target("filter.blur.gaussianBlur"));
    EXPECT_TRUE(command_takes_target("paint.burn"));
    EXPECT_FALSE(command_takes_target("layer.translate"));
}

TEST(DefaultTarget, FromTheChannelsPanel) {
    Engine e;
    doc::Document d = testing::document_with({testing::pixel_layer("P")});
    d.channels.push_back(doc::Channel{});
    e.add_document(std::move(d), std::nullopt);
    e.active()->channel_view.target = AlphaTarget{0};
    EXPECT_EQ(apply_default_target(e, "edit.fill", nullptr), Json({{"target", {{"channel", 0}}}}));
    EXPECT_EQ(apply_default_target(e, "edit.fill", Json{{"target", nullptr}}), Json({{"target", nullptr}}));
    EXPECT_EQ(apply_default_target(e, "layer.translate", nullptr), nullptr);
    EXPECT_EQ(apply_default_target(e, "edit.fill", Json::array({1})), Json::array({1}));  // not an object: as given
    e.active()->channel_view.target = AlphaTarget{3};  // out of range: unchanged
    EXPECT_EQ(apply_default_target(e, "edit.fill", nullptr), nullptr);
    // The composite targeted: Quick Mask mode, else the mask shown for editing.
    e.active()->channel_view.target = CompositeTarget{};
    DocState& s = *e.active();
    doc::Document copy = s.doc();
    copy.edit_layer(*s.active_layer, [](doc::Layer& l) { l.mask = doc::LayerMask::reveal_all(); });
    commit_document_edit(e, s, std::move(copy), s.active_layer, "Add Mask");
    s.channel_view.layer_mask = LayerMaskView{*s.active_layer, MaskViewMode::Gray};
    EXPECT_EQ(apply_default_target(e, "paint.stroke", Json::object()), Json({{"target", "mask"}}));
    copy = s.doc();
    copy.quick_mask = doc::Channel{};
    commit_document_edit(e, s, std::move(copy), s.active_layer, "Quick Mask");
    EXPECT_EQ(apply_default_target(e, "paint.stroke", Json::object()), Json({{"target", "quickMask"}}));
}

TEST(EditRestriction, OnlyTheTargetedChannelChanges) {
    Engine e;
    raster::Surface s(color::kRgba8);
    s.fill_rect({0, 0, 300, 2}, std::array<float, 4>{0.2f, 0.4f, 0.6f, 1});
    e.add_document(testing::document_with({doc::Layer::create("P", doc::RasterContent{s})}), std::nullopt);
    DocState& st = *e.active();
    e.edit_channel = 1;
    doc::Document copy = st.doc();
    ASSERT_TRUE(edit_target_surface(copy, st.active_layer, Json::object(), [](raster::Surface& surface, bool) {
        surface.fill_rect({0, 0, 300, 2}, std::array<float, 4>{1, 1, 1, 0.5f});
    }));
    commit_document_edit(e, st, std::move(copy), st.active_layer, "Fill");
    e.edit_channel.reset();
    std::vector<float> px(4);
    st.doc().layers[0].content_as<doc::RasterContent>()->surface.pixel_f32(299, 1, px);
    EXPECT_NEAR(px[0], 0.2f, 1e-6);
    EXPECT_EQ(px[1], 1.0f);
    EXPECT_NEAR(px[2], 0.6f, 1e-6);
    EXPECT_EQ(px[3], 1.0f);
}

TEST(EditTarget, ChannelsAndQuickMask) {
    doc::Document d = testing::document_with({testing::pixel_layer("P")});
    const auto noop = [](raster::Surface&, bool) {};
    EXPECT_EQ(edit_target_surface(d, d.layers[0].id, Json{{"target", {{"channel", 0}}}}, noop).error().message(),
              "no alpha channel 0 (document has 0)");
    EXPECT_EQ(edit_target_surface(d, d.layers[0].id, Json{{"target", "quickMask"}}, noop).error().message(),
              "not in Quick Mask mode");
    EXPECT_EQ(edit_target_surface(d, std::nullopt, Json::object(), noop).error().message(), "no active layer");
}

}  // namespace
}  // namespace lf::commands
