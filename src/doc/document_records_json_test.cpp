// The stored form of web slices and data-driven variables.

#include "doc/document_records_json.h"

#include <gtest/gtest.h>

#include "doc/json_form_test_util.h"

namespace lf::doc {
namespace {

using test::check_cases;
using test::read_ok;

TEST(SlicesJson, Cases) {
    check_cases<Slices>({
        {R"({})", "ok"},
        {R"([])", "ok"},
        {R"({"groupName": 5})", "invalid type: integer `5`, expected a string"},
        {R"(5)", "invalid type: integer `5`, expected struct Slices"},
        {R"({"list": [{}, []]})", "ok"},
        {R"({"list": [5]})", "invalid type: integer `5`, expected struct Slice"},
        {R"({"list": [{"origin": "User"}]})", "unknown variant `User`, expected one of `auto`, `layer`, `user`"},
        {R"({"list": [{"kind": "noImage", "origin": {"layer": null}}]})", "ok"},
        {R"({"list": [{"name": null}]})", "invalid type: null, expected a string"},
        {R"({"list": [{"layer": -1}]})", "invalid value: integer `-1`, expected u64"},
        {R"({"list": [{"background": [255, 1, 2]}]})", "invalid length 3, expected an array of length 4"},
        {R"({"list": [{"background": [255, 1, 2, 256]}]})", "invalid value: integer `256`, expected u8"},
        {R"({"list": [{"outsets": null}]})", "invalid type: null, expected an array of length 4"},
        {R"({"list": [{"rect": [0, 0, 10]}]})", "invalid length 3, expected struct Rect with 4 elements"},
    });
    test::check_tree<Slices>({{R"(["g", [], 1])", "invalid length 3, expected fewer elements in array"}, {R"({"list": [[0, 0, "user", null, "", [0, 0, 1, 1], "image", "", "", "", "", false, "", 0, 0,
                              null, [0, 0, 0, 0], 1]]})",
          "invalid length 18, expected fewer elements in array"}});
    EXPECT_EQ(read_ok<Slices>(R"({"groupName": "g"})").group_name, "g");
    const auto s = read_ok<Slices>(R"({"list": [[7, 1, "layer", 42]]})");
    ASSERT_EQ(s.list.size(), 1u);
    EXPECT_EQ(s.list[0].id, 7u);
    EXPECT_EQ(s.list[0].group_id, 1u);
    EXPECT_EQ(s.list[0].origin, SliceOrigin::Layer);
    EXPECT_EQ(s.list[0].layer, LayerId{42});
    EXPECT_EQ(read_ok<Slices>(R"({"list": [{}]})").list[0], Slice{});

    Slice bg;
    bg.background = SliceBackground{51, 102, 153, 255};
    bg.outsets = {-1, 2, -3, 4};
    const std::string text = records::write_text(bg);
    EXPECT_NE(text.find("\"background\": [\n    255,\n    51,\n    102,\n    153\n  ]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"origin\": \"user\",\n  \"layer\": null"), std::string::npos) << text;
    EXPECT_NE(records::write_text(Slice{}).find("\"background\": null"), std::string::npos);
    std::size_t last = 0;
    for (std::string_view k : {"id", "groupId", "origin", "layer", "name", "rect", "kind", "url", "target", "message",
                               "alt", "cellTextIsHtml", "cellText", "horizontalAlign", "verticalAlign", "background",
                               "outsets"}) {
        const auto at = text.find("\"" + std::string(k) + "\": ");
        ASSERT_NE(at, std::string::npos) << k;
        EXPECT_GT(at + 1, last) << k;
        last = at;
    }
    Slices full{"web", {bg, Slice{}}};
    full.list[1].kind = SliceKind::NoImage;
    full.list[1].layer = 9;
    test::expect_round_trip(full);
    EXPECT_EQ(read_ok<Slices>(records::write_text(full)).list[0].background, bg.background);
}

TEST(VariablesJson, Cases) {
    check_cases<Variables>({
        {R"({})", "ok"},
        {R"([])", "ok"},
        {R"({"active": -1})", "invalid value: integer `-1`, expected usize"},
        {R"({"active": 1.5})", "invalid type: floating point `1.5`, expected usize"},
        {R"({"defs": null})", "invalid type: null, expected a sequence"},
        {R"({"defs": [["v", 1]]})", "invalid length 2, expected struct VariableDef with 3 elements"},
        {R"({"defs": [{"name": "v", "kind": {"type": "visibility"}}]})", "missing field `layer`"},
        {R"({"defs": [{"name": "v", "layer": 1, "kind": {"type": "TextReplacement"}}]})",
         "unknown variant `TextReplacement`, expected one of `visibility`, `textReplacement`, `pixelReplacement`"},
        {R"({"defs": [{"name": "v", "layer": 1, "kind": {"type": "text"}}]})",
         "unknown variant `text`, expected one of `visibility`, `textReplacement`, `pixelReplacement`"},
        {R"({"defs": [{"name": "v", "layer": 1, "kind": {"method": "fit"}}]})", "missing field `type`"},
        {R"({"defs": [{"name": "v", "layer": 1, "kind": "visibility"}]})",
         "invalid type: string \"visibility\", expected internally tagged enum VarKind"},
        {R"({"defs": [{"name": "v", "layer": 1, "kind": {"type": "pixelReplacement", "method": "Fit"}}]})",
         "unknown variant `Fit`, expected one of `fit`, `fill`, `asIs`, `conform`"},
        {R"({"defs": [{"name": "v", "layer": 1, "kind": {"type": "pixelReplacement", "clip": null}}]})",
         "invalid type: null, expected a boolean"},
        {R"({"defs": [{"name": "v", "layer": 1, "kind": {"type": "pixelReplacement", "align": null}}]})",
         "invalid type: null, expected string or map"},
        {R"({"data_sets": [[]]})", "invalid length 0, expected struct DataSet with 2 elements"},
        {R"({"data_sets": [{"values": []}]})", "missing field `name`"},
        {R"({"data_sets": [{"name": "d", "values": null}]})", "invalid type: null, expected a sequence"},
    });
    const auto v = read_ok<Variables>(
        R"({"defs": [{"name": "a", "layer": 3, "kind": {"type": "pixelReplacement"}},
                     {"name": "b", "layer": 4, "kind": {"type": "visibility", "method": "fill"}},
                     ["c", 5, ["pixelReplacement", "fill"]]],
            "data_sets": [{"name": "d"}], "active": 3})");
    EXPECT_EQ(std::get<VarPixelReplacement>(v.defs[0].kind), VarPixelReplacement{});
    EXPECT_EQ(std::get<VarPixelReplacement>(v.defs[0].kind).align, PlacementAnchor::Center);
    EXPECT_TRUE(std::holds_alternative<VarVisibility>(v.defs[1].kind));
    EXPECT_EQ(std::get<VarPixelReplacement>(v.defs[2].kind).method, PixelReplaceMethod::Fill);
    EXPECT_TRUE(v.data_sets[0].values.empty());
    EXPECT_EQ(v.active, 3u);

    VariableDef pixels{"p", 7, VarPixelReplacement{PixelReplaceMethod::AsIs, PlacementAnchor::Center, true}};
    const std::string text = records::write_text(pixels);
    EXPECT_NE(text.find("\"kind\": {\n    \"type\": \"pixelReplacement\",\n    \"method\": \"asIs\",\n"
                        "    \"align\": \"center\",\n    \"clip\": true\n  }"),
              std::string::npos)
        << text;
    EXPECT_NE(records::write_text(VariableDef{"v", 1, VarVisibility{}}).find("\"kind\": {\n    \"type\": \"visibility\"\n  }"),
              std::string::npos);
}

TEST(VariablesJson, DataValueCases) {
    check_cases<DataValue>({
        {R"({"value": "x", "kind": "text", "variable": "v"})", "ok"},
        {R"({"variable": "v", "kind": {"text": null}, "value": "x"})", "ok"},
        {R"({"variable": "v", "kind": {"text": {}}, "value": "x"})", "ok"},
        {R"({"variable": "v", "kind": {"text": 1}, "value": "x"})", "invalid type: integer `1`, expected unit"},
        {R"({"variable": "v", "kind": {"text": null, "pixels": null}, "value": "x"})",
         "invalid value: map, expected map with a single key"},
        {R"({"variable": "v", "kind": "Text", "value": "x"})",
         "unknown variant `Text`, expected one of `visibility`, `text`, `pixels`"},
        {R"({"variable": "v", "kind": "textReplacement", "value": "x"})",
         "unknown variant `textReplacement`, expected one of `visibility`, `text`, `pixels`"},
        {R"({"variable": "v", "kind": 1, "value": "x"})", "invalid type: integer `1`, expected string or map"},
        {R"({"variable": "v", "kind": "visibility", "value": "true"})",
         "invalid type: string \"true\", expected a boolean"},
        {R"({"variable": "v", "kind": "text", "value": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"variable": "v", "value": true})", "missing field `kind`"},
        {R"({"variable": "v", "kind": "visibility"})", "missing field `value`"},
        {R"({"kind": "visibility", "value": true})", "missing field `variable`"},
        {R"(["v", "text", "x"])", "invalid type: sequence, expected struct DataValue"},
    });
    const auto d = read_ok<DataValue>(R"({"value": "img/a.png", "kind": "pixels", "variable": "v", "note": 1})");
    EXPECT_EQ(d, (DataValue{"v", PixelsValue{"img/a.png"}}));
    EXPECT_EQ(records::write_text(d), "{\n  \"variable\": \"v\",\n  \"kind\": \"pixels\",\n  \"value\": \"img/a.png\"\n}");
    Variables all;
    all.defs = {{"a", 1, VarTextReplacement{}}, {"b", 2, VarVisibility{}}};
    all.data_sets = {{"set", {{"a", TextValue{"hi"}}, {"b", VisibilityValue{false}}, {"c", PixelsValue{"p"}}}}};
    all.active = 0;
    test::expect_round_trip(all);
}

}  // namespace
}  // namespace lf::doc
