#include "doc/text_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "records/parse.h"

namespace lf::doc {
namespace {

using Json = nlohmann::json;

Json parse(std::string_view text) {
    auto v = records::parse_json(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : Json();
}

// "ok" or the error text of reading a style from JSON text.
template <class T>
std::string outcome(std::string_view text) {
    auto r = T::deserialize(parse(text));
    return r ? "ok" : r.error().message();
}

template <class T>
T read_ok(std::string_view text) {
    auto r = T::deserialize(parse(text));
    EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().message());
    return r ? *r : T{};
}

struct Case {
    std::string_view text;
    std::string_view expected;
};

TEST(CharStyleJson, DefaultFormAndRoundTrip) {
    const Json v = CharStyle{}.serialize();
    ASSERT_TRUE(v.is_object());
    EXPECT_EQ(v.size(), 25u);
    EXPECT_FALSE(v.contains("style_sheet"));
    EXPECT_TRUE(v.at("postscript_name").is_null());
    EXPECT_TRUE(v.at("leading_pt").is_null());
    EXPECT_TRUE(v.at("language").is_null());
    EXPECT_EQ(v.at("ligatures"), true);
    EXPECT_EQ(v.at("caps"), "Normal");
    EXPECT_EQ(v.at("color"), parse(R"({"alpha": 1.0, "c": [0.0, 0.0, 0.0, 0.0], "mode": "Rgb"})"));
    EXPECT_EQ(v.dump().substr(0, 40), R"({"baseline_shift_pt":0.0,"caps":"Normal")");
    EXPECT_EQ(read_ok<CharStyle>("{}"), CharStyle{});
    EXPECT_EQ(read_ok<CharStyle>("[]"), CharStyle{});
    EXPECT_EQ(read_ok<CharStyle>(v.dump()), CharStyle{});

    // Floats are widened exactly; a full style with every field set round-trips.
    CharStyle s;
    s.font_family = "Inter";
    s.postscript_name = "Inter-Bold";
    s.weight = 700;
    s.size_pt = 0.1f;
    s.leading_pt = 14.5f;
    s.kerning = KerningMode::Optical;
    s.features = {{"liga", 0}, {"ss01", 1}};
    s.variations = {{"wght", 650}};
    s.language = "de";
    s.style_sheet = 7;
    const Json w = s.serialize();
    EXPECT_EQ(w.size(), 26u);
    EXPECT_EQ(w.at("size_pt").get<double>(), 0.10000000149011612);
    EXPECT_EQ(read_ok<CharStyle>(w.dump()), s);
}

TEST(CharStyleJson, AcceptedForms) {
    auto s = read_ok<CharStyle>(R"({"font_family": "Serif", "nonsense": [1, {"x": null}]})");
    EXPECT_EQ(s.font_family, "Serif");
    EXPECT_EQ(s.size_pt, 12.0f);

    s = read_ok<CharStyle>(R"({"kern": 25})");
    EXPECT_EQ(s.kern, 25.0f);
    EXPECT_EQ(s.kerning, KerningMode::Metrics);
    EXPECT_EQ(read_ok<CharStyle>(R"({"kerning": "Off"})").kerning, KerningMode::Off);
    EXPECT_EQ(read_ok<CharStyle>(R"({"kerning": "Optical"})").kerning, KerningMode::Optical);
    EXPECT_EQ(read_ok<CharStyle>(R"({"weight": 700})").weight, 700);
    EXPECT_EQ(read_ok<CharStyle>(R"({"size_pt": 12})").size_pt, 12.0f);
    EXPECT_EQ(read_ok<CharStyle>(R"({"caps": "SmallCaps"})").caps, CapsStyle::SmallCaps);
    EXPECT_EQ(read_ok<CharStyle>(R"({"caps": {"SmallCaps": null}})").caps, CapsStyle::SmallCaps);
    EXPECT_EQ(read_ok<CharStyle>(R"({"position": "Superscript"})").position, ScriptPosition::Superscript);
    EXPECT_EQ(read_ok<CharStyle>(R"({"color": {"mode": "Rgb", "c": [1, 0, 0, 0], "alpha": 1}})").color,
              color::Color::rgb(1, 0, 0));
    EXPECT_EQ(read_ok<CharStyle>(R"({"color": ["Lab", [50, 0, 0, 0], 1]})").color,
              (color::Color{color::ColorMode::Lab, {50, 0, 0, 0}, 1}));
    EXPECT_EQ(read_ok<CharStyle>(R"({"features": [{"tag": "liga", "value": 0}, ["ss01", 1]]})").features,
              (std::vector<FontFeature>{{"liga", 0}, {"ss01", 1}}));
    EXPECT_EQ(read_ok<CharStyle>(R"({"variations": [{"axis": "wght", "value": 650}]})").variations[0].value, 650.0f);
    EXPECT_FALSE(read_ok<CharStyle>(R"({"style_sheet": null})").style_sheet);
    // Beyond the f32 range: kept as the largest finite f32, never infinity.
    EXPECT_EQ(read_ok<CharStyle>(R"({"size_pt": 1e300})").size_pt, std::numeric_limits<float>::max());

    s = read_ok<CharStyle>(R"(["Family", "Bold", "PS-Name"])");
    EXPECT_EQ(s.font_family, "Family");
    EXPECT_EQ(s.font_style, "Bold");
    EXPECT_EQ(s.postscript_name, "PS-Name");
    EXPECT_EQ(s.weight, 400);
}

TEST(CharStyleJson, Failures) {
    const Case cases[] = {
        {R"({"weight": 700.0})", "invalid type: floating point `700.0`, expected u16"},
        {R"({"weight": 70000})", "invalid value: integer `70000`, expected u16"},
        {R"({"weight": -1})", "invalid value: integer `-1`, expected u16"},
        {R"({"size_pt": true})", "invalid type: boolean `true`, expected f32"},
        {R"({"size_pt": null})", "invalid type: null, expected f32"},
        {R"({"caps": {"SmallCaps": 1}})", "invalid type: integer `1`, expected unit"},
        {R"({"caps": {}})", "invalid value: map, expected map with a single key"},
        {R"({"caps": {"SmallCaps": null, "AllCaps": null}})", "invalid value: map, expected map with a single key"},
        {R"({"caps": "smallcaps"})", "unknown variant `smallcaps`, expected one of `Normal`, `SmallCaps`, `AllCaps`"},
        {R"({"caps": {"Small": 1}})", "unknown variant `Small`, expected one of `Normal`, `SmallCaps`, `AllCaps`"},
        {R"({"caps": 2})", "invalid type: integer `2`, expected string or map"},
        {R"({"color": {"mode": "Rgb", "c": [1, 0, 0, 0]}})", "missing field `alpha`"},
        {R"({"color": {"alpha": 1}})", "missing field `mode`"},
        {R"({"color": {"mode": "Rgb", "c": [1, 0, 0], "alpha": 1}})", "invalid length 3, expected an array of length 4"},
        {R"({"color": {"mode": "Rgb", "c": [1, 0, 0, 0, 0], "alpha": 1}})", "invalid length 5, expected fewer elements in array"},
        {R"({"color": {"mode": "Rgb", "c": 1, "alpha": 1}})", "invalid type: integer `1`, expected an array of length 4"},
        {R"({"color": ["Rgb", [1, 0, 0, 0]]})", "invalid length 2, expected struct Color with 3 elements"},
        {R"({"color": ["Rgb", [1, 0, 0, 0], 1, 2]})", "invalid length 4, expected fewer elements in array"},
        {R"({"color": "red"})", "invalid type: string \"red\", expected struct Color"},
        {R"({"features": [{"tag": "liga"}]})", "missing field `value`"},
        {R"({"features": [{"value": 1}]})", "missing field `tag`"},
        {R"({"features": [["liga"]]})", "invalid length 1, expected struct FontFeature with 2 elements"},
        {R"({"features": [["liga", 1, 2]]})", "invalid length 3, expected fewer elements in array"},
        {R"({"features": [7]})", "invalid type: integer `7`, expected struct FontFeature"},
        {R"({"features": {}})", "invalid type: map, expected a sequence"},
        {R"({"features": [{"tag": "liga", "value": 65536}]})", "invalid value: integer `65536`, expected u16"},
        {R"({"variations": [{"value": 1}]})", "missing field `axis`"},
        {R"({"variations": [["wght"]]})", "invalid length 1, expected struct FontVariation with 2 elements"},
        {R"({"variations": [null]})", "invalid type: null, expected struct FontVariation"},
        {R"({"style_sheet": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"style_sheet": 1.5})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"style_sheet": "7"})", "invalid type: string \"7\", expected u32"},
        {R"({"font_family": 3})", "invalid type: integer `3`, expected a string"},
        {R"({"language": false})", "invalid type: boolean `false`, expected a string"},
        {R"({"italic": "yes"})", "invalid type: string \"yes\", expected a boolean"},
        {R"({"leading_pt": "auto"})", "invalid type: string \"auto\", expected f32"},
        {R"({"weight": 1.5, "size_pt": "x"})", "invalid type: string \"x\", expected f32"},
        {R"(["a", "b", "c", null])", "invalid type: null, expected u16"},
        {"null", "invalid type: null, expected struct CharStyle"},
        {"\"Inter\"", "invalid type: string \"Inter\", expected struct CharStyle"},
        {"12", "invalid type: integer `12`, expected struct CharStyle"},
        {"true", "invalid type: boolean `true`, expected struct CharStyle"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome<CharStyle>(c.text), c.expected) << c.text;

    Json long_array = Json::array();
    for (int i = 0; i < 27; ++i) long_array.push_back(nullptr);
    long_array[0] = "f";
    EXPECT_EQ(outcome<CharStyle>(long_array.dump()), "invalid type: null, expected a string");
    Json full = Json::array();
    // The 26 field values in declared order, then one more.
    const Json d = CharStyle{}.serialize();
    for (auto key : {"font_family", "font_style", "postscript_name", "weight", "italic", "size_pt", "color", "tracking",
                     "leading_pt", "baseline_shift_pt", "horizontal_scale", "vertical_scale", "underline",
                     "strikethrough", "faux_bold", "faux_italic", "kerning", "kern", "caps", "position", "ligatures",
                     "discretionary_ligatures", "features", "variations", "language"})
        full.push_back(d.at(key));
    full.push_back(nullptr);
    EXPECT_EQ(read_ok<CharStyle>(full.dump()), CharStyle{});
    full.push_back(1);
    EXPECT_EQ(outcome<CharStyle>(full.dump()), "invalid length 27, expected fewer elements in array");
}

TEST(CharStyleJson, NonFiniteValuesWriteNull) {
    CharStyle s;
    s.size_pt = std::numeric_limits<float>::quiet_NaN();
    const Json v = s.serialize();
    EXPECT_TRUE(v.at("size_pt").is_null());
    EXPECT_EQ(CharStyle::deserialize(v).error().message(), "invalid type: null, expected f32");

    CharStyle t;
    t.leading_pt = std::numeric_limits<float>::infinity();
    t.color.c[2] = -std::numeric_limits<float>::infinity();
    const Json w = t.serialize();
    EXPECT_TRUE(w.at("leading_pt").is_null());
    EXPECT_TRUE(w.at("color").at("c")[2].is_null());
    Json fixed = w;
    fixed["color"]["c"][2] = 0;
    EXPECT_FALSE(read_ok<CharStyle>(fixed.dump()).leading_pt);  // infinite leading reads back as automatic
}

TEST(ParagraphStyleJson, FormsAndFailures) {
    const Json v = ParagraphStyle{}.serialize();
    EXPECT_EQ(v.size(), 10u);
    EXPECT_EQ(v.dump(),
              R"({"align":"Left","auto_leading":1.2000000476837158,"direction":"Auto","end_indent_pt":0.0,)"
              R"("every_line_composer":true,"first_line_indent_pt":0.0,"hyphenate":false,"space_after_pt":0.0,)"
              R"("space_before_pt":0.0,"start_indent_pt":0.0})");
    const ParagraphStyle d = read_ok<ParagraphStyle>("{}");
    EXPECT_EQ(d, ParagraphStyle{});
    EXPECT_EQ(d.auto_leading, 1.2f);
    EXPECT_TRUE(d.every_line_composer);

    EXPECT_EQ(read_ok<ParagraphStyle>(R"(["Center"])").align, ParagraphAlignment::Center);
    auto p = read_ok<ParagraphStyle>(R"(["Left", 1, 2])");
    EXPECT_EQ(p.first_line_indent_pt, 1.0f);
    EXPECT_EQ(p.start_indent_pt, 2.0f);
    EXPECT_FALSE(read_ok<ParagraphStyle>(R"(["Left", 0, 0, 0, 0, 0, 1.2, "Auto", false, true, null])").style_sheet);
    EXPECT_EQ(read_ok<ParagraphStyle>(R"({"align": {"Right": null}})").align, ParagraphAlignment::Right);
    EXPECT_EQ(read_ok<ParagraphStyle>(R"({"auto_leading": 1})").auto_leading, 1.0f);
    EXPECT_EQ(read_ok<ParagraphStyle>(R"({"style_sheet": 7})").style_sheet, 7u);
    EXPECT_EQ(read_ok<ParagraphStyle>(R"({"tracking": 5, "direction": "Rtl"})").direction, TextDirection::Rtl);

    const Case cases[] = {
        {R"(["Left", 0, 0, 0, 0, 0, 1.2, "Auto", false, true, null, 1])",
         "invalid length 12, expected fewer elements in array"},
        {R"({"align": {"Right": 1}})", "invalid type: integer `1`, expected unit"},
        {R"({"align": "right"})",
         "unknown variant `right`, expected one of `Left`, `Center`, `Right`, `JustifyLeft`, `JustifyCenter`, "
         "`JustifyRight`, `JustifyAll`"},
        {R"({"direction": {"x": null}})", "unknown variant `x`, expected one of `Auto`, `Ltr`, `Rtl`"},
        {R"({"direction": {"x": 1}})", "unknown variant `x`, expected one of `Auto`, `Ltr`, `Rtl`"},
        {R"({"direction": {}})", "invalid value: map, expected map with a single key"},
        {R"({"direction": null})", "invalid type: null, expected string or map"},
        {R"({"direction": ["Ltr"]})", "invalid type: sequence, expected string or map"},
        {R"({"auto_leading": null})", "invalid type: null, expected f32"},
        {R"({"hyphenate": 1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"style_sheet": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"style_sheet": -1})", "invalid value: integer `-1`, expected u32"},
        {R"({"style_sheet": 2.0})", "invalid type: floating point `2.0`, expected u32"},
        {R"({"style_sheet": true})", "invalid type: boolean `true`, expected u32"},
        {"7", "invalid type: integer `7`, expected struct ParagraphStyle"},
        {"null", "invalid type: null, expected struct ParagraphStyle"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome<ParagraphStyle>(c.text), c.expected) << c.text;

    ParagraphStyle nan;
    nan.start_indent_pt = std::numeric_limits<float>::quiet_NaN();
    const Json w = nan.serialize();
    EXPECT_TRUE(w.at("start_indent_pt").is_null());
    EXPECT_FALSE(ParagraphStyle::deserialize(w));
}

TEST(StyleOverrides, MergeByKey) {
    const ParagraphStyle base;
    EXPECT_EQ(*apply_style_overrides(base, Json::object()), base);
    ParagraphStyle linked;
    linked.style_sheet = 4;
    EXPECT_EQ(*apply_style_overrides(linked, Json::object()), linked);
    EXPECT_EQ(*apply_style_overrides(linked, parse(R"({"style_sheet": 99})")), linked);
    EXPECT_EQ(*apply_style_overrides(linked, parse(R"({"style_sheet": "anything"})")), linked);

    EXPECT_EQ(apply_style_overrides(base, parse(R"({"align": "Center"})"))->align, ParagraphAlignment::Center);
    EXPECT_EQ(apply_style_overrides(base, parse(R"({"align": "center"})")).error().message(),
              "unknown variant `center`, expected one of `Left`, `Center`, `Right`, `JustifyLeft`, `JustifyCenter`, "
              "`JustifyRight`, `JustifyAll`");
    EXPECT_EQ(apply_style_overrides(base, parse(R"({"first_line_indent_pt": 12})"))->first_line_indent_pt, 12.0f);
    EXPECT_EQ(apply_style_overrides(base, parse(R"({"first_line_indent_pt": null})")).error().message(),
              "invalid type: null, expected f32");
    EXPECT_EQ(apply_style_overrides(base, parse(R"({"tracking": 5})")).error().message(),
              "unknown style attribute tracking");
    // Two unknown keys: the smaller is named; a bad known value does not get read first.
    EXPECT_EQ(apply_style_overrides(base, parse(R"({"zeta": 1, "beta": 2, "align": 7})")).error().message(),
              "unknown style attribute beta");

    // A base with a non-finite number fails every application, the empty one too.
    ParagraphStyle broken;
    broken.space_after_pt = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(apply_style_overrides(broken, Json::object()));
    EXPECT_FALSE(apply_style_overrides(broken, parse(R"({"align": "Right"})")));

    // Character attributes: values replace whole (no deep merge of the colour).
    const CharStyle cs;
    auto red = apply_style_overrides(cs, parse(R"({"color": {"mode": "Rgb", "c": [1, 0, 0, 0], "alpha": 0.5}})"));
    ASSERT_TRUE(red);
    EXPECT_EQ(red->color, color::Color::rgb(1, 0, 0, 0.5f));
    EXPECT_EQ(apply_style_overrides(cs, parse(R"({"color": {"alpha": 0.5}})")).error().message(),
              "missing field `mode`");
    // Paragraph keys are not character attributes.
    EXPECT_EQ(apply_style_overrides(cs, parse(R"({"align": "Left"})")).error().message(),
              "unknown style attribute align");

    const Json attrs = style_attributes(linked);
    EXPECT_EQ(attrs.size(), 10u);
    EXPECT_FALSE(attrs.contains("style_sheet"));
    EXPECT_EQ(style_attributes(cs).size(), 25u);
}

}  // namespace
}  // namespace lf::doc
