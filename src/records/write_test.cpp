#include "records/write.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "records/read.h"
#include "records/records_test_types.h"
#include "records/value.h"

namespace lf::records::testing {
namespace {

LayerM minimal_layer() {
    LayerM l;
    l.id = 18446744073709551615u;
    l.name = "Layer 1";
    l.content = EmptyContent{};
    return l;
}

TEST(WriteText, PrettyLayoutWithKeysInFieldOrderAndOmissions) {
    EXPECT_EQ(write_text(minimal_layer()), R"({
  "id": 18446744073709551615,
  "name": "Layer 1",
  "visible": true,
  "locks": {
    "transparency": false,
    "pixels": false,
    "position": false,
    "artboard": false,
    "all": false
  },
  "opacity": 1.0,
  "mask": null,
  "bounds": null,
  "label": "None",
  "content": {
    "kind": "empty"
  },
  "psd_blocks": [],
  "psd_id": null,
  "reference": null
})");

    LayerM l = minimal_layer();
    l.excluded_channels = 6;
    l.knockout = Knockout::Deep;
    l.blend_clipped = false;
    l.blend_if.ranges = {{BlendRange{}, BlendRange{}}};  // neutral: still left out
    l.psd_blocks = {{"6c736374", "ab"}};
    l.reference = std::pair{1.0, -2.5};
    l.content = AdjustmentContent{Exposure{-0.5f}};
    const std::string text = write_text(l);
    EXPECT_NE(text.find(R"(  "content": {
    "kind": "adjustment",
    "adjustment": {
      "Exposure": -0.5
    }
  },
  "psd_blocks": [
    [
      "6c736374",
      "ab"
    ]
  ],
  "psd_id": null,
  "excluded_channels": 6,
  "knockout": "Deep",
  "blend_clipped": false,
  "reference": [
    1.0,
    -2.5
  ]
})"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("blend_if"), std::string::npos);
    l.blend_if.ranges[0][1].white = {254, 255};
    EXPECT_NE(write_text(l).find("\"blend_if\": {\n    \"ranges\": [\n      [\n"), std::string::npos);
}

TEST(WriteText, NumberTextByFieldWidth) {
    const LevelsChannel lc{1.0f, 0.1f, 1e13f, 1e-7f, FLT_MAX};
    EXPECT_EQ(write_text(lc), R"({
  "in_black": 1.0,
  "in_white": 0.1,
  "gamma": 1e+13,
  "out_black": 1e-7,
  "out_white": 3.4028235e+38
})");
    EXPECT_EQ(write_text(Point{1e16, 5e-324}), "{\n  \"x\": 1e+16,\n  \"y\": 5e-324\n}");
    EXPECT_EQ(write_text(Point{1e15, 0.00001}), "{\n  \"x\": 1000000000000000.0,\n  \"y\": 0.00001\n}");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Stored numbers always read back: NaN as 0, infinities as the width's largest finite value.
    EXPECT_EQ(write_text(std::vector<float>{nan, -INFINITY, INFINITY, -0.0f}),
              "[\n  0.0,\n  -3.4028235e+38,\n  3.4028235e+38,\n  -0.0\n]");
    EXPECT_EQ(write_text(std::vector<double>{-std::numeric_limits<double>::quiet_NaN(), INFINITY, -INFINITY}),
              "[\n  0.0,\n  1.7976931348623157e+308,\n  -1.7976931348623157e+308\n]");
    EXPECT_EQ(write_text(Point{std::nan(""), -INFINITY}), "{\n  \"x\": 0.0,\n  \"y\": -1.7976931348623157e+308\n}");
    EXPECT_EQ(write_text(std::vector<std::int32_t>{-5, 0}), "[\n  -5,\n  0\n]");
}

TEST(WriteText, StringEscapes) {
    EXPECT_EQ(write_text(std::string("\t\"\\\x01\b\f\n\r\x1f/\x7f\xC3\xA9")),
              R"("\t\"\\\u0001\b\f\n\r\u001f/)"
              "\x7f\xC3\xA9\"");
}

TEST(WriteText, EnumerationsAndFreeJson) {
    EXPECT_EQ(write_text(Contour{ContourLinear{}}), R"("Linear")");
    EXPECT_EQ(write_text(Contour{ContourCustom{"c", {{0, 1}}}}), R"({
  "Custom": {
    "name": "c",
    "points": [
      [
        0.0,
        1.0
      ]
    ]
  }
})");
    EXPECT_EQ(write_text(SliceKind::NoImage), R"("noImage")");
    EXPECT_EQ(write_text(SurfaceM{"rgba8", "00000000", {}}),
              "{\n  \"format\": \"rgba8\",\n  \"default\": \"00000000\",\n  \"tiles\": []\n}");

    SmartFilter f{"filter.blur", nlohmann::json::parse(R"({"z": [1, -2, 0.5, 1e16], "a": {}, "s": null})"), {}};
    f.attrs["k"] = nlohmann::json::array();
    EXPECT_EQ(write_text(f), R"({
  "command": "filter.blur",
  "params": {
    "a": {},
    "s": null,
    "z": [
      1,
      -2,
      0.5,
      1e+16
    ]
  },
  "attrs": {
    "k": []
  }
})");
}

TEST(WriteValue, ValueTreeWidensSinglePrecisionAndKeepsOmissions) {
    ParagraphStyle ps;
    ps.first_line_indent_pt = 0.1f;
    ps.space_after_pt = std::numeric_limits<float>::infinity();
    const nlohmann::json v = to_value(ps);
    EXPECT_EQ(v.size(), 10u);  // no style_sheet
    EXPECT_EQ(v.dump(), R"({"align":"Left","auto_leading":1.2000000476837158,"direction":"Auto","end_indent_pt":0.0,)"
                        R"("every_line_composer":true,"first_line_indent_pt":0.10000000149011612,"hyphenate":false,)"
                        R"("space_after_pt":null,"space_before_pt":0.0,"start_indent_pt":0.0})");
    ps.space_after_pt = 3;
    ps.style_sheet = 4;
    EXPECT_EQ(read_value<ParagraphStyle>(to_value(ps)), ps);

    // A NaN size is written as null and does not read back; an infinite optional reads back as none.
    CharStyle cs;
    cs.size_pt = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(read_value<CharStyle>(to_value(cs)).error().message(), "invalid type: null, expected f32");
    cs.size_pt = 10;
    cs.leading_pt = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(read_value<CharStyle>(to_value(cs))->leading_pt);
}

}  // namespace
}  // namespace lf::records::testing
