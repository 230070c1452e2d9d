// The channel view of an open document.

#include <gtest/gtest.h>

#include "engine/channel_view.h"
#include "engine/engine_test_util.h"

namespace lf::engine {
namespace {

TEST(ChannelView, VisibilityListsGrowOnDemand) {
    ChannelView v;
    v.set_color_visible(2, false);
    EXPECT_EQ(v.color_hidden, (std::vector<bool>{false, false, true}));
    v.set_alpha_visible(1, true);
    EXPECT_EQ(v.alpha_visible, (std::vector<bool>{false, true}));
}

TEST(ChannelView, PlainCompositeRules) {
    doc::Document rgb = testing::document_with({testing::pixel_layer("P")});
    ChannelView v;
    v.color_hidden = {false, false, false, true};  // index 3 is beyond RGB
    EXPECT_TRUE(v.shows_plain_composite(rgb));
    doc::Document gray = doc::Document::new_empty("G", 4, 4, color::ColorMode::Grayscale, color::SampleType::U8);
    v.color_hidden = {false, true};
    EXPECT_TRUE(v.shows_plain_composite(gray));
    v = ChannelView{};
    v.alpha_visible = {true};
    EXPECT_TRUE(v.shows_plain_composite(rgb));
    rgb.channels.push_back(doc::Channel{});
    EXPECT_FALSE(v.shows_plain_composite(rgb));
    v = ChannelView{};
    v.layer_mask = LayerMaskView{rgb.layers[0].id, MaskViewMode::Gray};
    EXPECT_TRUE(v.shows_plain_composite(rgb));  // the layer has no mask
    rgb.edit_layer(rgb.layers[0].id, [](doc::Layer& l) { l.mask = doc::LayerMask::hide_all(); });
    EXPECT_FALSE(v.shows_plain_composite(rgb));
    v.layer_mask->layer = 424242;
    EXPECT_TRUE(v.shows_plain_composite(rgb));
}

TEST(ChannelView, ClampKeepsTheViewInRange) {
    doc::Document gray = doc::Document::new_empty("G", 4, 4, color::ColorMode::Grayscale, color::SampleType::U8);
    ChannelView v;
    v.target = ColorTarget{0};  // one-channel modes have no colour target
    v.color_hidden = {true, false, true};
    v.alpha_visible = {true};
    v.layer_mask = LayerMaskView{7, MaskViewMode::Overlay};
    v.clamp_to(gray, std::nullopt);
    EXPECT_EQ(v.target, ChannelTarget(CompositeTarget{}));
    EXPECT_TRUE(v.color_hidden.empty());  // nothing would be shown otherwise
    EXPECT_TRUE(v.alpha_visible.empty());
    EXPECT_FALSE(v.layer_mask);
    EXPECT_EQ(v.to_json().dump(),
              R"({"alphaVisible":[],"colorHidden":[],"layerMask":null,"quickMaskHidden":false,"target":{"kind":"composite"}})");
}

}  // namespace
}  // namespace lf::engine
