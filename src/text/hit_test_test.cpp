#include "text/hit_test.h"

#include <gtest/gtest.h>

#include "text/glyph_panel.h"
#include "text/layout.h"
#include "text/test_fonts.h"

namespace lf::text {
namespace {

using namespace lf::text::testing;

// Two lines of three 10-pixel clusters: "abc" left to right, "DEF" right to left.
TextLayout synthetic() {
    TextLayout l;
    l.lines.push_back({0, 3, 0, 10, 0, 30, 8, 2});
    l.lines.push_back({4, 7, 1, 20, 0, 30, 8, 2});
    l.lines.push_back({8, 8, 2, 30, 5, 5, 8, 2});  // empty
    for (int i = 0; i < 3; ++i) l.clusters.push_back({std::uint64_t(i), std::uint64_t(i + 1), 0, 10.0f * i, 10, false});
    // Visual order: F, E, D (offsets 6, 5, 4).
    for (int i = 0; i < 3; ++i)
        l.clusters.push_back({std::uint64_t(6 - i), std::uint64_t(7 - i), 1, 10.0f * i, 10, true});
    return l;
}

TEST(HitTest, PointsToOffsets) {
    const auto l = synthetic();
    struct Case {
        float x, y;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {-50, 9, 0},   {2, 9, 0},    {5, 9, 1},      {14.9f, 9, 1}, {100, 9, 3}, {5, -100, 1},
        {5, 100, 8},   {25, 29, 8},  {2, 19, 7},     {8, 19, 6},    {28, 19, 4}, {15, 19, 6},  // a tie: the first cluster in visual order
    };
    for (const auto& c : cases) EXPECT_EQ(hit_test(l, c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(hit_test(TextLayout{}, 1, 1), 0u);
}

TEST(HitTest, Carets) {
    const auto l = synthetic();
    EXPECT_EQ(caret_at(l, 1), (Caret{10, 2, 12}));
    EXPECT_EQ(caret_at(l, 3), (Caret{30, 2, 12}));   // ends the last cluster
    EXPECT_EQ(caret_at(l, 4), (Caret{30, 12, 22}));  // RTL start: right edge
    EXPECT_EQ(caret_at(l, 7), (Caret{0, 12, 22}));   // RTL end: left edge
    EXPECT_EQ(caret_at(l, 8), (Caret{5, 22, 32}));   // empty line: its x1
    EXPECT_EQ(caret_at(TextLayout{}, 3), Caret{});
    EXPECT_EQ(line_bounds(l), (std::array<float, 4>{0, 2, 30, 32}));
    EXPECT_FALSE(line_bounds(TextLayout{}));
    EXPECT_FALSE(layer_bounds(TextLayout{}));
    auto v = l;
    v.vertical = true;
    EXPECT_EQ(layer_bounds(v), (std::array<float, 4>{-32, 0, -2, 30}));
    EXPECT_EQ(caret_segment(v, 1), (std::array<float, 4>{-2, 10, -12, 10}));
    EXPECT_EQ(caret_segment(l, 1), (std::array<float, 4>{10, 2, 10, 12}));
}

TEST(HitTest, Moves) {
    auto& sys = test_font_system();
    const std::string text = "one two\nthree";
    const auto l = layout_text(sys, layer(text, style("Inter", 20)), 72);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(line_edge(l, text, 5, false), 0u);
    EXPECT_EQ(line_edge(l, text, 5, true), 7u);
    EXPECT_EQ(line_edge(l, text, 100, false), 8u);
    EXPECT_EQ(vertical_move(l, text, 2, caret_at(l, 2).x, -1), 0u);
    EXPECT_EQ(vertical_move(l, text, 10, caret_at(l, 10).x, 1), text.size());
    const auto down = vertical_move(l, text, 1, caret_at(l, 1).x, 1);
    EXPECT_GE(down, 8u);
    EXPECT_LE(down, 10u);
    EXPECT_EQ(vertical_move(l, text, down, caret_at(l, down).x, -1), 1u);
    struct Case {
        const char* text;
        std::uint64_t index;
        bool forward;
        std::uint64_t expected;
    };
    const Case words[] = {
        {"hello world", 2, true, 5},   {"hello world", 5, true, 11},  {"hello world", 8, false, 6},
        {"hello world", 6, false, 0},  {"caf\xc3\xa9 42x", 0, true, 4}, {"a-b c'd", 0, true, 1},
        {"a-b c'd", 7, false, 6},      {"", 0, true, 0},              {"abc", 99, true, 3},
    };
    for (const auto& w : words) EXPECT_EQ(word_boundary(w.text, w.index, w.forward), w.expected) << w.text << w.index;
}

TEST(GlyphPanel, FaceChoiceAndCharacters) {
    FontLibrary lib;
    const std::string dir = "/usr/share/fonts/opentype/inter/";
    for (const char* f : {"Inter-Regular.otf", "Inter-BoldItalic.otf", "Inter-Black.otf", "Inter-Bold.otf"})
        lib.register_font_path(dir + f);
    const auto* fam = lib.find_family("inter");
    ASSERT_NE(fam, nullptr);
    // 400 upright, 700 italic, 900 upright, 700 upright (listed last).
    EXPECT_EQ(glyph_panel_face(lib, "INTER", 700, false), &fam->faces[3]);
    // 700 and 900 tie for 800: the one listed first.
    EXPECT_EQ(glyph_panel_face(lib, "inter", 800, false), &fam->faces[2]);
    EXPECT_EQ(glyph_panel_face(lib, "inter", 700, true), &fam->faces[1]);
    EXPECT_EQ(glyph_panel_face(lib, "Nope", 400, false), nullptr);
    const auto chars = glyph_panel_data(lib, "Inter", 400, false);
    ASSERT_FALSE(chars.empty());
    EXPECT_TRUE(std::is_sorted(chars.begin(), chars.end()));
    EXPECT_TRUE(std::binary_search(chars.begin(), chars.end(), U' '));
    EXPECT_TRUE(std::binary_search(chars.begin(), chars.end(), U'A'));
    for (char32_t c : {U'\t', U'\n', char32_t{0xA0}, char32_t{0x2028}, char32_t{0xFE0F}})
        EXPECT_FALSE(std::binary_search(chars.begin(), chars.end(), c)) << static_cast<int>(c);
    EXPECT_TRUE(glyph_panel_data(lib, "Nope", 400, false).empty());
}

}  // namespace
}  // namespace lf::text
