#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/text.h"
#include "records/parse.h"

namespace lf::doc {
namespace {

using Json = nlohmann::json;

JsonValue attrs(std::string_view text) {
    auto v = records::parse_json(text);
    EXPECT_TRUE(v) << text;
    return JsonValue(v ? *v : Json::object());
}

// basic: 10 pt, indent 1; paragraph 3 "Body": indent 2, red 11 pt text;
// paragraph 4 "Broken": a bad attribute; character 9 "Emphasis": italic, 14 pt.
TextStyles sheet() {
    TextStyles s;
    s.basic.para_attrs = attrs(R"({"first_line_indent_pt": 1})");
    s.basic.char_attrs = attrs(R"({"size_pt": 10, "font_style": "Regular"})");
    s.paragraph.push_back({3, "Body", attrs(R"({"first_line_indent_pt": 2, "align": "Center"})"),
                           attrs(R"({"size_pt": 11, "color": {"mode": "Rgb", "c": [1, 0, 0, 0], "alpha": 1}})")});
    s.paragraph.push_back({3, "Shadowed", attrs(R"({"align": "Right"})"), attrs("{}")});
    s.paragraph.push_back({4, "Broken", attrs(R"({"align": "Sideways", "space_after_pt": 5})"),
                           attrs(R"({"tracking": "wide"})")});
    s.character.push_back({9, "Emphasis", attrs(R"({"italic": true, "size_pt": 14})")});
    return s;
}

TEST(TextStyles, DefaultSheet) {
    const TextStyles s;
    EXPECT_TRUE(s.character.empty());
    EXPECT_TRUE(s.paragraph.empty());
    EXPECT_EQ(s.basic.id, 0u);
    EXPECT_EQ(s.basic.name, "Basic Paragraph");
    EXPECT_TRUE(s.basic.para_attrs.is_object());
    EXPECT_EQ(s.resolve_paragraph_style(std::nullopt), ParagraphStyle{});
    EXPECT_EQ(s.resolve_char_style(std::nullopt, std::nullopt, "Inter"), CharStyle::with_family("Inter"));
}

TEST(TextStyles, ParagraphCascade) {
    const TextStyles s = sheet();
    const ParagraphStyle basic = s.resolve_paragraph_style(std::nullopt);
    EXPECT_EQ(basic.first_line_indent_pt, 1.0f);
    EXPECT_FALSE(basic.style_sheet);
    EXPECT_EQ(s.resolve_paragraph_style(0), basic);  // id 0 is the basic style, no link
    // A missing id gives the basic result without a link.
    EXPECT_EQ(s.resolve_paragraph_style(7), basic);

    const ParagraphStyle body = s.resolve_paragraph_style(3);  // the first style with id 3
    EXPECT_EQ(body.first_line_indent_pt, 2.0f);
    EXPECT_EQ(body.align, ParagraphAlignment::Center);
    EXPECT_EQ(body.style_sheet, 3u);

    // A failing application is skipped whole, but the link is still recorded.
    const ParagraphStyle broken = s.resolve_paragraph_style(4);
    EXPECT_EQ(broken.space_after_pt, 0.0f);
    EXPECT_EQ(broken.first_line_indent_pt, 1.0f);
    EXPECT_EQ(broken.style_sheet, 4u);
}

TEST(TextStyles, CharacterCascade) {
    const TextStyles s = sheet();
    const CharStyle plain = s.resolve_char_style(std::nullopt, std::nullopt, "Inter");
    EXPECT_EQ(plain.font_family, "Inter");
    EXPECT_EQ(plain.size_pt, 10.0f);
    EXPECT_EQ(plain.font_style, "Regular");

    const CharStyle in_body = s.resolve_char_style(3, std::nullopt, "Inter");
    EXPECT_EQ(in_body.size_pt, 11.0f);
    EXPECT_EQ(in_body.color, color::Color::rgb(1, 0, 0));
    EXPECT_EQ(in_body.font_style, "Regular");  // from the basic style, under the paragraph style
    EXPECT_FALSE(in_body.style_sheet);

    const CharStyle emphasised = s.resolve_char_style(3, 9, "Inter");
    EXPECT_EQ(emphasised.size_pt, 14.0f);  // the character style wins
    EXPECT_TRUE(emphasised.italic);
    EXPECT_EQ(emphasised.color, color::Color::rgb(1, 0, 0));
    EXPECT_EQ(emphasised.style_sheet, 9u);

    EXPECT_FALSE(s.resolve_char_style(3, 5, "Inter").style_sheet);  // no such character style
    EXPECT_EQ(s.resolve_char_style(4, std::nullopt, "Inter"), plain);  // the broken char_attrs are skipped
    EXPECT_EQ(s.resolve_char_style(0, std::nullopt, "Inter"), plain);
}

TEST(TextStyles, OverridesAndRebase) {
    const TextStyles s = sheet();
    CharStyle run = s.resolve_char_style(3, 9, "Inter");
    EXPECT_TRUE(s.char_overrides(run, 3, "Inter").empty());
    run.size_pt = 24;
    EXPECT_EQ(s.char_overrides(run, 3, "Inter"), Json::parse(R"({"size_pt": 24.0})"));
    // Against another paragraph the colour differs too.
    EXPECT_EQ(s.char_overrides(run, std::nullopt, "Inter").size(), 2u);

    ParagraphStyle para = s.resolve_paragraph_style(3);
    para.hyphenate = true;
    EXPECT_EQ(s.paragraph_overrides(para), Json::parse(R"({"hyphenate": true})"));

    // Rebasing onto an empty sheet keeps only the local changes.
    const TextStyles empty;
    const CharStyle moved = TextStyles::rebase_char_style(empty, s, run, 3, std::nullopt, std::nullopt, "Inter");
    EXPECT_EQ(moved.size_pt, 24.0f);
    EXPECT_FALSE(moved.italic);
    EXPECT_EQ(moved.color, color::Color::rgb(0, 0, 0));
    EXPECT_FALSE(moved.style_sheet);
    const ParagraphStyle p2 = TextStyles::rebase_paragraph_style(empty, s, para, 3);
    EXPECT_TRUE(p2.hyphenate);
    EXPECT_EQ(p2.align, ParagraphAlignment::Left);
    EXPECT_FALSE(p2.style_sheet);  // the new sheet has no paragraph style 3
    EXPECT_EQ(TextStyles::rebase_paragraph_style(s, s, para, 3).style_sheet, 3u);
}

TEST(TextStyles, UniqueStyleNames) {
    TextStyles s;
    s.paragraph.push_back({1, "Paragraph Style 1", JsonValue::object(), JsonValue::object()});
    s.paragraph.push_back({2, "Paragraph Style 2", JsonValue::object(), JsonValue::object()});
    s.character.push_back({1, "Character Style 1", JsonValue::object()});
    EXPECT_EQ(s.unique_style_name(StyleKind::Paragraph, "Paragraph Style"), "Paragraph Style 3");
    EXPECT_EQ(s.unique_style_name(StyleKind::Character, "Character Style"), "Character Style 2");
    // Lists are separate: a character style's name does not block a paragraph style.
    EXPECT_EQ(s.unique_style_name(StyleKind::Paragraph, "Character Style"), "Character Style 1");
    EXPECT_EQ(TextStyles{}.unique_style_name(StyleKind::Character, "Character Style"), "Character Style 1");
}

}  // namespace
}  // namespace lf::doc
