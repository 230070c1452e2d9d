// The stored form of text records: run styles, text shapes, warps, paths and
// the style sheet.

#include "doc/text_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "doc/json_form_test_util.h"

namespace lf::doc {
namespace {

using test::check_buffered;
using test::check_cases;
using test::read_ok;

// The run styles' existing form, checked against the stored record's rules.
TEST(TextJson, RunStyleForm) {
    check_buffered<TextRun>({
        {R"({"len": 6, "style": {}})", "ok"},
        {R"([6, {}])", "ok"},
        {R"({"style": {}})", "missing field `len`"},
        {R"({"len": 6})", "missing field `style`"},
        {R"({"len": -1, "style": {}})", "invalid value: integer `-1`, expected usize"},
        {R"({"len": 2.5, "style": {}})", "invalid type: floating point `2.5`, expected usize"},
        {R"([5])", "invalid length 1, expected struct TextRun with 2 elements"},
        {R"({"len": 1, "style": {"features": [{"tag": "liga", "value": 65536}]}})",
         "invalid value: integer `65536`, expected u16"},
        {R"({"len": 1, "style": {"features": [{"tag": "liga", "value": 1.0}]}})",
         "invalid type: floating point `1.0`, expected u16"},
        {R"({"len": 1, "style": {"features": [{"tag": "liga"}]}})", "missing field `value`"},
        {R"({"len": 1, "style": {"features": null}})", "invalid type: null, expected a sequence"},
        {R"({"len": 1, "style": {"weight": 70000}})", "invalid value: integer `70000`, expected u16"},
        {R"({"len": 1, "style": {"weight": 400.5}})", "invalid type: floating point `400.5`, expected u16"},
        {R"({"len": 1, "style": {"kerning": "optical"}})",
         "unknown variant `optical`, expected one of `Metrics`, `Optical`, `Off`"},
        {R"({"len": 1, "style": {"caps": {"SmallCaps": null}}})", "ok"},
        {R"({"len": 1, "style": {"size_pt": null}})", "invalid type: null, expected f32"},
    });
    const auto run = read_ok<TextRun>(R"({"len": 6, "style": {}})", records::Source::Buffered);
    EXPECT_EQ(run.style, CharStyle{});
    EXPECT_TRUE(run.style.ligatures);
    EXPECT_EQ(run.style.weight, 400);
    EXPECT_FALSE(run.style.leading_pt);
    const std::string written = records::write_text(run.style);
    EXPECT_EQ(written.find("style_sheet"), std::string::npos);
    EXPECT_NE(written.find("\"leading_pt\": null"), std::string::npos);
    // `kerning` (a mode name) and `kern` (a number) are two keys.
    const auto kerned = read_ok<CharStyle>(R"({"kerning": "Off", "kern": 25, "style_sheet": null, "opacity": 1})");
    EXPECT_EQ(kerned.kerning, KerningMode::Off);
    EXPECT_EQ(kerned.kern, 25.0f);
    EXPECT_FALSE(kerned.style_sheet);
    const auto para = read_ok<ParagraphRun>(R"({"len": 2, "style": {"align": "JustifyAll", "style_sheet": 3}})");
    EXPECT_EQ(para.style.align, ParagraphAlignment::JustifyAll);
    EXPECT_EQ(para.style.auto_leading, 1.2f);
    EXPECT_TRUE(para.style.every_line_composer);
    EXPECT_EQ(para.style.style_sheet, 3u);
}

TEST(TextJson, NonFiniteLeadingAndVariationWriteAndReadBack) {
    CharStyle s;
    s.leading_pt = std::numeric_limits<float>::quiet_NaN();
    s.variations = {{"wght", std::numeric_limits<float>::infinity()}};
    auto back = records::read_text<CharStyle>(records::write_text(s));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->leading_pt, 0.0f);
    EXPECT_EQ(back->variations[0].value, std::numeric_limits<float>::max());
}

TEST(TextJson, ShapeWarpAndPath) {
    check_cases<TextShape>({
        {R"("Point")", "ok"},
        {R"({"Box": {"x": 0, "y": 0, "width": 10, "height": 5}})", "ok"},
        {R"({"Box": {"x": 0, "y": 0, "width": 10}})", "missing field `height`"},
        {R"("point")", "unknown variant `point`, expected `Point` or `Box`"},
    });
    EXPECT_EQ(read_ok<TextShape>(R"({"Box": {"x": 1, "y": 2, "width": 10, "height": 5}})"),
              TextShape{(BoxText{1, 2, 10, 5})});
    EXPECT_EQ(records::write_text(TextShape{}), "\"Point\"");
    // Inside a layer's content (buffered): the frame as an array, units as {}.
    check_buffered<TextShape>({
        {R"({"Box": [10, 20, 300, 40]})", "ok"},
        {R"({"Box": [1, 2, 3]})", "invalid length 3, expected struct variant TextShape::Box with 4 elements"},
        {R"({"Box": [1, 2, 3, 4, 5]})", "invalid length 5, expected 4 elements in sequence"},
        {R"({"Box": {"y": 1, "width": 1}})", "missing field `x`"},
    });
    EXPECT_EQ(read_ok<TextShape>(R"({"Box": [10, 20, 300, 40]})", records::Source::Buffered),
              TextShape{(BoxText{10, 20, 300, 40})});
    check_buffered<TextOrientation>({
        {R"("Vertical")", "ok"},
        {R"({"Vertical": null})", "ok"},
        {R"({"Vertical": {}})", "ok"},
        {R"({"Vertical": 0})", "invalid type: integer `0`, expected unit"},
        {R"({"Vertical": []})", "invalid type: sequence, expected unit"},
        {R"("vertical")", "unknown variant `vertical`, expected `Horizontal` or `Vertical`"},
        {R"({})", "invalid value: map, expected map with a single key"},
        {R"(1)", "invalid type: integer `1`, expected string or map"},
    });
    EXPECT_EQ(read_ok<TextOrientation>(R"({"Vertical": {}})", records::Source::Buffered), TextOrientation::Vertical);
    check_buffered<TextWarp>({
        {R"(["warpArc", 50, 0, 0, true])", "ok"},
        {R"(["warpArc", 50, 0, 0, true, 1])", "invalid length 6, expected 5 elements in sequence"},
        {R"(5)", "invalid type: integer `5`, expected struct TextWarp"},
    });
    check_buffered<TextPath>({
        {R"({"segments": [[[0, 0], [1, 1], [2, 2], [3, 3]]], "closed": true, "start": 0.5})", "ok"},
        {R"({"segments": [[[0, 0], [1, 1], [2, 2], [3, 3, 4]]], "closed": true, "start": 0.5})",
         "invalid length 3, expected 2 elements in sequence"},
        {R"({"segments": {}, "closed": true, "start": 0})", "invalid type: map, expected a sequence"},
        {R"([[], true])", "invalid length 2, expected struct TextPath with 3 elements"},
    });
    test::expect_round_trip(TextPath{{{{{0, 0}, {1, 2}, {3, 4}, {5, 6}}}}, true, 0.5f});
    test::expect_round_trip(TextWarp{"warpWobble", 20, -5, 3, false});
}

TEST(TextJson, StyleSheet) {
    check_cases<TextStyles>({
        {R"({})", "ok"},
        {R"([])", "ok"},
        {R"({"character": null})", "invalid type: null, expected a sequence"},
        {R"({"character": [{"attrs": []}]})", "invalid type: sequence, expected a map"},
        {R"({"paragraph": [{"char_attrs": 5}]})", "invalid type: integer `5`, expected a map"},
        {R"({"basic": 5})", "invalid type: integer `5`, expected struct ParagraphStyleDef"},
        {R"({"character": [{"id": -1}]})", "invalid value: integer `-1`, expected u32"},
        {R"({"character": [{"id": -1, "attrs": 1}]})", "invalid type: integer `1`, expected a map"},
        {R"({"character": [[-1, "n", 1]]})", "invalid value: integer `-1`, expected u32"},
        {R"({"paragraph": [{"id": -1, "para_attrs": 1}]})", "invalid value: integer `-1`, expected u32"},
        {R"({"paragraph": [[0, "n", {}, []]]})", "invalid type: sequence, expected a map"},
        {R"(5)", "invalid type: integer `5`, expected struct TextStyles"},
    });
    test::check_tree<TextStyles>({{R"({"character": [[3, "c", {}, 1]]})", "invalid length 4, expected fewer elements in array"}});
    const auto empty = read_ok<TextStyles>("{}");
    EXPECT_EQ(empty, TextStyles{});
    EXPECT_EQ(empty.basic.name, "Basic Paragraph");
    EXPECT_EQ(read_ok<TextStyles>(R"({"basic": {}})").basic.name, "");
    const auto sheet = read_ok<TextStyles>(
        R"({"character": [[3, "Emphasis"]],
            "paragraph": [{"id": 1, "name": "Body", "para_attrs": {"align": "Center"},
                           "char_attrs": {"size_pt": 36, "font_family": "Serif", "opacity": {"b": 1, "a": 36.0}}}],
            "psd_raw": {"z": [1, 2], "a": null}})");
    ASSERT_EQ(sheet.character.size(), 1u);
    EXPECT_EQ(sheet.character[0].id, 3u);
    EXPECT_EQ(sheet.character[0].name, "Emphasis");
    EXPECT_TRUE(sheet.character[0].attrs.is_object());
    const std::string text = records::write_text(sheet);
    // Attribute maps written in key order, integers kept integers, 36.0 kept a float.
    EXPECT_NE(text.find("\"char_attrs\": {\n        \"font_family\": \"Serif\",\n        \"opacity\": {\n"
                        "          \"a\": 36.0,\n          \"b\": 1\n        },\n        \"size_pt\": 36\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"psd_raw\": {\n    \"a\": null,"), std::string::npos) << text;
    test::expect_round_trip(sheet);
    EXPECT_NE(records::write_text(TextStyles{}).find("\"character\": [],\n  \"paragraph\": [],"), std::string::npos);
    EXPECT_NE(records::write_text(TextStyles{}).find("\"psd_raw\": null"), std::string::npos);
}

}  // namespace
}  // namespace lf::doc
