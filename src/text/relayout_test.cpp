#include "text/relayout.h"

#include <gtest/gtest.h>

#include "text/test_fonts.h"

namespace lf::text {
namespace {

using namespace lf::text::testing;

doc::Layer text_layer(std::string text, bool with_cache) {
    doc::Layer l;
    auto t = layer(std::move(text), style("Inter", 24));
    t.transform = geom::Affine::translate(20, 40);
    if (with_cache) t.cache = raster::Surface(color::kRgba8);
    l.content = std::move(t);
    return l;
}

TEST(Relayout, TextLayersWithoutPixelsGetTheirRaster) {
    doc::Layer group;
    doc::GroupContent g;
    g.children.push_back(text_layer("Nested", false));
    group.content = std::move(g);
    doc::LayerList layers{text_layer("Hello", false), text_layer("Kept", true), group};
    const auto format = text_raster_format(color::ColorMode::Indexed, color::SampleType::U16);
    EXPECT_EQ(format, (color::PixelFormat{color::ColorMode::Rgb, color::SampleType::U16, true}));
    relayout_text_layers(layers, test_font_system(), 72, format);
    const auto& first = std::get<doc::TextContent>(layers[0].content);
    ASSERT_TRUE(first.cache);
    EXPECT_EQ(first.cache->format, format);
    const auto content = first.cache->content_bounds();
    EXPECT_FALSE(content.is_empty());
    EXPECT_GE(content.x0, 19);
    EXPECT_LE(content.y1, 48);
    // A layer that came with pixels keeps them.
    EXPECT_TRUE(std::get<doc::TextContent>(layers[1].content).cache->content_bounds().is_empty());
    const auto& nested = std::get<doc::TextContent>(std::get<doc::GroupContent>(layers[2].content).children[0].content);
    ASSERT_TRUE(nested.cache);
    EXPECT_FALSE(nested.cache->content_bounds().is_empty());
}

TEST(Relayout, WarpedTextFollowsItsPatch) {
    doc::LayerList layers{text_layer("Arched text", false)};
    layers.edit(0, [](doc::Layer& l) {
        std::get<doc::TextContent>(l.content).warp = doc::TextWarp{"warpArc", 50, 0, 0, true};
    });
    doc::LayerList plain{text_layer("Arched text", false)};
    relayout_text_layers(layers, test_font_system(), 72, color::kRgba8);
    relayout_text_layers(plain, test_font_system(), 72, color::kRgba8);
    const auto warped = std::get<doc::TextContent>(layers[0].content).cache->content_bounds();
    const auto flat = std::get<doc::TextContent>(plain[0].content).cache->content_bounds();
    EXPECT_GT(warped.height(), flat.height());
}

}  // namespace
}  // namespace lf::text
