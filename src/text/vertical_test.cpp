#include "text/vertical.h"

#include <gtest/gtest.h>

#include "text/layout.h"
#include "text/test_fonts.h"

namespace lf::text {
namespace {

using namespace lf::text::testing;

TEST(Vertical, Classes) {
    using V = VerticalClass;
    struct Case {
        char32_t c;
        V v;
    };
    const Case cases[] = {{U'\u4E2D', V::Upright}, {U'\u3042', V::Upright}, {U'\uAC00', V::Upright},
                          {U'A', V::Sideways},     {U'1', V::Sideways},     {U'\u300C', V::Alternate},
                          {U'\u30FC', V::Alternate}, {U'\uFF61', V::Sideways}, {U'\u00A9', V::Upright},
                          {U'\U0001F600', V::Upright}};
    for (const auto& c : cases) EXPECT_EQ(vertical_class_of(c.c), c.v) << static_cast<int>(c.c);
    EXPECT_EQ(cjk_script_of(U'\u3100'), CjkScript::Bopomofo);
    EXPECT_EQ(cjk_script_of(U'\u30A2'), CjkScript::Kana);
    EXPECT_EQ(cjk_script_of(U'a'), std::nullopt);
}

doc::TextContent vertical_layer(std::string text, doc::TextShape shape = doc::PointText{}) {
    auto t = layer(std::move(text), style("Noto Sans CJK JP", 20), {}, shape);
    t.orientation = doc::TextOrientation::Vertical;
    return t;
}

TEST(Vertical, UprightIdeographsAndSidewaysLatin) {
    auto& sys = test_font_system();
    const auto l = layout_text(sys, vertical_layer("\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97" "ABC"), 72);
    ASSERT_TRUE(l.vertical);
    ASSERT_EQ(l.glyphs.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l.glyphs[i].kind, GlyphKind::Upright);
        // Centred on the first column's centre line x = 0 (full-width advance 20).
        EXPECT_NEAR(l.glyphs[i].x, -10, 1e-3);
    }
    for (int i = 3; i < 6; ++i) EXPECT_EQ(l.glyphs[i].kind, GlyphKind::Sideways);
    // Positions run down the column.
    EXPECT_LT(l.glyphs[0].y, l.glyphs[1].y);
    EXPECT_LT(l.glyphs[3].y, l.glyphs[4].y);
    // The vertical origin comes from the font's VORG: the baseline sits 0.88 em below the top.
    EXPECT_NEAR(l.glyphs[0].y, 0 + 20 * 0.88f, 0.5f);
    // Later columns lie to the left.
    const auto two = layout_text(sys, vertical_layer("\xe4\xb8\xad\x03\xe4\xb8\xad"), 72);
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(two.lines[0].baseline, 0);
    EXPECT_NEAR(two.lines[1].baseline, 24, 1e-4);
    EXPECT_NEAR(two.glyphs[1].x, -24 - 10, 1e-3);
}

TEST(Vertical, BracketsPunctuationAndBoxes) {
    auto& sys = test_font_system();
    // Corner brackets have vertical forms in Noto CJK: they stand upright.
    const auto br = layout_text(sys, vertical_layer("\xe3\x80\x8c\xe4\xb8\xad\xe3\x80\x8d"), 72);
    ASSERT_EQ(br.glyphs.size(), 3u);
    EXPECT_EQ(br.glyphs[0].kind, GlyphKind::Upright);
    EXPECT_EQ(br.glyphs[2].kind, GlyphKind::Upright);
    // 」「 adjacent: the pair closes up by half of 」's advance; so do 、。
    const auto pair = layout_text(sys, vertical_layer("\xe4\xb8\xad\xe3\x80\x8d\xe3\x80\x8c\xe4\xb8\xad"), 72);
    ASSERT_EQ(pair.clusters.size(), 4u);
    EXPECT_NEAR(pair.clusters[2].x - pair.clusters[1].x, pair.clusters[1].advance / 2, 1e-3);
    const auto commas = layout_text(sys, vertical_layer("\xe3\x80\x81\xe3\x80\x82"), 72);
    EXPECT_NEAR(commas.clusters[1].x - commas.clusters[0].x, commas.clusters[0].advance / 2, 1e-3);
    // A box narrower than a column emits none; a wide one puts the first column at its right edge.
    EXPECT_TRUE(layout_text(sys, vertical_layer("\xe4\xb8\xad", doc::BoxText{0, 0, 15, 100}), 72).lines.empty());
    const auto boxed = layout_text(sys, vertical_layer("\xe4\xb8\xad", doc::BoxText{0, 5, 100, 100}), 72);
    ASSERT_EQ(boxed.lines.size(), 1u);
    EXPECT_NEAR(-boxed.lines[0].baseline + 10, 100, 1e-4);
    EXPECT_NEAR(boxed.glyphs[0].y - 20 * 0.88f, 5, 0.5f);
}

TEST(Vertical, DecorationsRunAlongTheColumn) {
    auto t = vertical_layer("\xe4\xb8\xad\xe6\x96\x87");
    t.runs[0].style.underline = true;
    t.runs[0].style.strikethrough = true;
    const auto l = layout_text(test_font_system(), t, 72);
    ASSERT_EQ(l.decorations.size(), 2u);
    EXPECT_NEAR(l.decorations[0].x0, 10, 1e-4);  // the column's right edge
    EXPECT_NEAR(l.decorations[0].y1 - l.decorations[0].y0, 40, 1e-3);
    EXPECT_NEAR(l.decorations[1].x0 + l.decorations[1].x1, 0, 1e-4);  // centred on the centre line
}

}  // namespace
}  // namespace lf::text
