#include "records/read.h"

#include <gtest/gtest.h>

#include "records/records_test_types.h"
#include "records/value.h"

namespace lf::records::testing {

bool lf_json_read(core::Tag<DataValue>, const Json& v, DataValue& out, ReadContext& ctx) {
    if (!v.is_object()) return ctx.fail(RecordError::invalid_type(found(v), "struct DataValue"));
    const auto variable = v.find("variable");
    if (variable != v.end() && !read_json(*variable, out.variable, ctx)) return false;
    if (variable == v.end()) return ctx.fail(RecordError::missing_field("variable"));
    const auto kind = v.find("kind");
    if (kind == v.end()) return ctx.fail(RecordError::missing_field("kind"));
    const Source outer = ctx.source;
    ctx.source = Source::Buffered;  // read from a buffered copy: {"text": {}} names the kind too
    const bool kind_ok = read_json(*kind, out.kind, ctx);
    ctx.source = outer;
    if (!kind_ok) return false;
    const auto value = v.find("value");
    if (value == v.end()) return ctx.fail(RecordError::missing_field("value"));
    if (out.kind == DataKind::Visibility) return read_json(*value, out.value.emplace<bool>(), ctx);
    return read_json(*value, out.value.emplace<std::string>(), ctx);
}

namespace {

// "ok", or the error text of reading T from `text` (parsed first).
template <class T>
std::string outcome(std::string_view text, Source source = Source::Tree) {
    auto tree = parse_json(text);
    if (!tree) return "parse: " + tree.error().message();
    auto r = read_value<T>(*tree, source);
    return r ? "ok" : r.error().message();
}

template <class T>
T read_ok(std::string_view text, Source source = Source::Tree) {
    auto tree = parse_json(text);
    EXPECT_TRUE(tree) << text;
    auto r = read_value<T>(*tree, source);
    EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().message());
    return r ? *r : T{};
}

using Quad = std::array<float, 4>;
using Pair = std::pair<double, double>;

struct Case {
    std::string_view text;
    std::string_view expected;
};

TEST(ReadScalars, ValuesAndFoundValueTexts) {
    const Case u8_cases[] = {
        {"255", "ok"},
        {"256", "invalid value: integer `256`, expected u8"},
        {"-1", "invalid value: integer `-1`, expected u8"},
        {"1.0", "invalid type: floating point `1.0`, expected u8"},
        {"3e0", "invalid type: floating point `3.0`, expected u8"},
        {"\"7\"", "invalid type: string \"7\", expected u8"},
        {"null", "invalid type: null, expected u8"},
        {"true", "invalid type: boolean `true`, expected u8"},
        {"[]", "invalid type: sequence, expected u8"},
        {"{}", "invalid type: map, expected u8"},
    };
    for (const auto& c : u8_cases) EXPECT_EQ(outcome<std::uint8_t>(c.text), c.expected) << c.text;

    EXPECT_EQ(outcome<std::uint32_t>("1.0"), "invalid type: floating point `1.0`, expected u32");
    EXPECT_EQ(outcome<std::uint32_t>("4294967296"), "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(outcome<std::uint64_t>("18446744073709551615"), "ok");
    // Beyond both 64-bit ranges an integer literal is a double.
    EXPECT_EQ(outcome<std::uint64_t>("18446744073709551616"),
              "invalid type: floating point `1.8446744073709552e+19`, expected u64");
    EXPECT_EQ(outcome<std::int32_t>("2147483648"), "invalid value: integer `2147483648`, expected i32");
    EXPECT_EQ(outcome<std::int32_t>("-2147483649"), "invalid value: integer `-2147483649`, expected i32");
    EXPECT_EQ(outcome<std::int64_t>("-9223372036854775808"), "ok");
    EXPECT_EQ(outcome<std::int32_t>("1.5"), "invalid type: floating point `1.5`, expected i32");
    EXPECT_EQ(outcome<float>("null"), "invalid type: null, expected f32");
    EXPECT_EQ(outcome<double>("\"1\""), "invalid type: string \"1\", expected f64");
    EXPECT_EQ(outcome<bool>("1"), "invalid type: integer `1`, expected a boolean");
    EXPECT_EQ(outcome<std::string>("5"), "invalid type: integer `5`, expected a string");
    EXPECT_EQ(outcome<std::string>("\"a\\\"b\\\\\\n\\u0001\""),
              "ok");
    EXPECT_EQ(outcome<bool>("\"a\\\"b\\\\\\t\\u0001\""), "invalid type: string \"a\\\"b\\\\\\t\\u{1}\", expected a boolean");
    EXPECT_EQ(outcome<std::vector<int>>("null"), "invalid type: null, expected a sequence");
    EXPECT_EQ(outcome<std::uint64_t>("1e300"), "invalid type: floating point `1e+300`, expected u64");
}

TEST(ReadScalars, FloatsRoundOnceMoreToSinglePrecision) {
    EXPECT_EQ(read_ok<float>("1"), 1.0f);
    EXPECT_EQ(read_ok<float>("0.1"), 0.1f);
    EXPECT_EQ(read_ok<float>("-7"), -7.0f);
    EXPECT_EQ(read_ok<double>("18446744073709551615"), 18446744073709551615.0);
    // Just above the halfway point between 1 and the next float: read straight to
    // single precision it would round up, but it is parsed to the double 1 + 2^-24
    // first, and that tie rounds to even.
    EXPECT_EQ(read_ok<float>("1.00000005960464477539063"), 1.0f);
    // Beyond the f32 range: the largest finite f32 of the sign, never infinity.
    EXPECT_EQ(read_ok<float>("1e300"), std::numeric_limits<float>::max());
    EXPECT_EQ(read_ok<float>("-1e39"), -std::numeric_limits<float>::max());
    EXPECT_TRUE(std::signbit(read_ok<double>("-0")));
    EXPECT_EQ(read_ok<std::uint8_t>("0"), 0);
}

TEST(ReadRecords, ObjectFormSkipsUnknownKeysUnreadAndKeepsTheLastDuplicate) {
    const auto lc = read_ok<LevelsChannel>(
        R"({"gamma": "bad", "in_black": 0.5, "comment": [{"x": null}], "in_white": 2, "gamma": 1.5,
            "out_black": 0, "out_white": 1, "Gamma": "ignored"})");
    EXPECT_EQ(lc, (LevelsChannel{0.5f, 2, 1.5f, 0, 1}));
    // The array form, in field order.
    EXPECT_EQ(read_ok<LevelsChannel>("[0, 1, 2.2, 0.1, 0.9]"), (LevelsChannel{0, 1, 2.2f, 0.1f, 0.9f}));
}

TEST(ReadRecords, ErrorsOfTheObjectForm) {
    const Case cases[] = {
        // The first failing key in ascending byte order, whatever the text order.
        {R"({"visible": "yes", "id": 1, "name": "n", "locks": [false, false, false, false, false], "opacity": 1, "label": "Gray", "content": {"kind": "empty"}, "psd_blocks": [], "clipped": "no", "knockout": 3})",
         "invalid type: integer `3`, expected string or map"},
        {R"({"visible": "yes", "id": 1, "name": "n", "locks": [false, false, false, false, false], "opacity": 1, "label": "Gray", "content": {"kind": "empty"}, "psd_blocks": []})",
         "invalid type: string \"yes\", expected a boolean"},
        // Missing fields are reported after all keys, first in field order.
        {R"({"id": 1, "visible": true})", "missing field `name`"},
        {R"({"id": 1, "Name": "x", "visible": true})", "missing field `name`"},
        {R"({"name": "n", "id": 1, "visible": true, "locks": {}, "opacity": 1})", "missing field `transparency`"},
        {R"("layer")", "invalid type: string \"layer\", expected struct LayerM"},
        {R"(null)", "invalid type: null, expected struct LayerM"},
        // Defaulted fields take no null; optional ones do.
        {R"({"id": 1, "name": "n", "visible": true, "locks": [false, false, false, false, false], "opacity": 1, "label": "Gray", "content": {"kind": "empty"}, "psd_blocks": [], "knockout": null})",
         "invalid type: null, expected string or map"},
        {R"({"id": 1, "name": "n", "visible": true, "locks": [false, false, false, false, false], "opacity": 1, "label": "Gray", "content": {"kind": "empty"}, "psd_blocks": [], "excluded_channels": null})",
         "invalid type: null, expected u32"},
        {R"({"id": 1, "name": "n", "visible": true, "locks": [false, false, false, false, false], "opacity": 1, "label": "Gray", "content": {"kind": "empty"}, "psd_blocks": [], "psd_id": null, "mask": null})",
         "ok"},
        {R"({"id": 1, "name": "n", "visible": true, "locks": [false, false, false, false, false], "opacity": 1, "label": "Gray", "content": {"kind": "empty"}, "psd_blocks": [["a", 1]]})",
         "invalid type: integer `1`, expected a string"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome<LayerM>(c.text), c.expected) << c.text;
    EXPECT_EQ(outcome<DocM>(R"({"id": 1, "name": "d", "size": [1, 1], "resolution_dpi": 72, "layers": [], "filters": [], "guides": [], "frames": 1.0})"),
              "invalid type: floating point `1.0`, expected usize");
}

struct AliasedM {
    std::uint32_t count = 0;
    bool flag = false;
    bool operator==(const AliasedM&) const = default;
};
LF_REFLECT(AliasedM, count, flag)
LF_RECORD_JSON(AliasedM, all_defaulted(), field(&Self::flag).key("flagOn").alias("flag_on"))

// A field read under its key or its alias, not both; written under its key.
TEST(ReadRecords, AFieldIsReadUnderItsKeyOrItsAlias) {
    EXPECT_EQ(read_ok<AliasedM>(R"({"flag_on": true, "count": 2})"), (AliasedM{2, true}));
    EXPECT_EQ(read_ok<AliasedM>(R"({"flagOn": true})"), (AliasedM{0, true}));
    EXPECT_EQ(read_ok<AliasedM>("[3, true]"), (AliasedM{3, true}));
    EXPECT_EQ(outcome<AliasedM>(R"({"flagOn": true, "flag_on": false})"), "duplicate field `flagOn`");
    EXPECT_EQ(outcome<AliasedM>(R"({"flag_on": 1})"), "invalid type: integer `1`, expected a boolean");
    EXPECT_EQ(to_value(AliasedM{1, true}), nlohmann::json({{"count", 1}, {"flagOn", true}}));
}

TEST(ReadRecords, AbsentKeysTakeDefaultsOrNone) {
    const auto layer = read_ok<LayerM>(
        R"({"id": 7, "name": "n", "visible": false, "locks": [true, false, false, false, true], "opacity": 2.5,
            "label": {"Gray": null}, "content": {"kind": "empty"}, "psd_blocks": [["6c736374", "abc"]]})");
    EXPECT_EQ(layer.id, 7u);
    EXPECT_EQ(layer.opacity, 2.5f);
    EXPECT_EQ(layer.label, LabelColor::Gray);
    EXPECT_FALSE(layer.mask);
    EXPECT_FALSE(layer.psd_id);
    EXPECT_EQ(layer.excluded_channels, 0u);
    EXPECT_TRUE(layer.blend_clipped);
    EXPECT_EQ(layer.knockout, Knockout::None);
    EXPECT_EQ(layer.psd_blocks, (std::vector<std::pair<std::string, std::string>>{{"6c736374", "abc"}}));

    // All fields defaulted: {} and [] are the default record, a prefix sets the first fields.
    EXPECT_EQ(read_ok<ParagraphStyle>("{}"), ParagraphStyle{});
    EXPECT_EQ(read_ok<ParagraphStyle>("[]"), ParagraphStyle{});
    const auto ps = read_ok<ParagraphStyle>(R"(["Center", 1, 2])");
    EXPECT_EQ(ps.align, ParagraphAlignment::Center);
    EXPECT_EQ(ps.start_indent_pt, 2.0f);
    EXPECT_EQ(ps.auto_leading, 1.2f);
    EXPECT_TRUE(ps.every_line_composer);
    EXPECT_EQ(read_ok<ParagraphStyle>(R"({"style_sheet": 7})").style_sheet, 7u);
    EXPECT_EQ(outcome<ParagraphStyle>(R"({"auto_leading": null})"), "invalid type: null, expected f32");
    EXPECT_EQ(outcome<ParagraphStyle>(R"({"align": {"Right": 1}})"), "invalid type: integer `1`, expected unit");
    EXPECT_EQ(outcome<ParagraphStyle>(R"([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12])"),
              "invalid type: integer `1`, expected string or map");
    EXPECT_EQ(outcome<ParagraphStyle>(R"(["Left", 0, 0, 0, 0, 0, 1.2, "Auto", false, true, null, 0])"),
              "invalid length 12, expected fewer elements in array");
    EXPECT_EQ(outcome<CharStyle>(R"({"weight": 1.5, "size_pt": "x"})"), "invalid type: string \"x\", expected f32");
    EXPECT_EQ(outcome<CharStyle>(R"({"weight": 700.0})"), "invalid type: floating point `700.0`, expected u16");
    EXPECT_EQ(outcome<CharStyle>(R"({"color": {"mode": "Rgb", "c": [1, 0, 0]}})"),
              "invalid length 3, expected an array of length 4");
    EXPECT_EQ(outcome<CharStyle>(R"({"color": {"mode": "Rgb", "c": [1, 0, 0, 0]}})"), "missing field `alpha`");
    EXPECT_EQ(outcome<CharStyle>(R"({"features": [{"tag": "liga"}]})"), "missing field `value`");
    EXPECT_EQ(outcome<CharStyle>(R"({"features": {}})"), "invalid type: map, expected a sequence");
    EXPECT_EQ(outcome<CharStyle>(R"(null)"), "invalid type: null, expected struct CharStyle");
    EXPECT_EQ(read_ok<CharStyle>(R"({"color": ["Lab", [0.5, 0, 0, 0], 1]})").color.mode, color::ColorMode::Lab);
}

TEST(ReadRecords, ArrayFormLengthsInBothSources) {
    // Too short: the position of the first field without a default.
    EXPECT_EQ(outcome<Rect>("[0, 0, 10]"), "invalid length 3, expected struct Rect with 4 elements");
    EXPECT_EQ(outcome<Point>("[]"), "invalid length 0, expected struct Point with 2 elements");
    EXPECT_EQ(outcome<Point>("{}"), "missing field `x`");
    EXPECT_EQ(outcome<Point>("[1, \"y\"]"), "invalid type: string \"y\", expected f64");
    // An optional field without a default must be present in the array form.
    const std::string prefix = R"([1, "n", true, [false, false, false, false, false], 1)";
    EXPECT_EQ(outcome<LayerM>(prefix + "]"), "invalid length 5, expected struct LayerM with 16 elements");
    // `bounds` is defaulted, so an array ending after `mask` fails at `label`.
    EXPECT_EQ(outcome<LayerM>(prefix + ", null]"), "invalid length 7, expected struct LayerM with 16 elements");
    EXPECT_EQ(outcome<LayerM>(prefix + R"(, null, null, "None", ["empty"], [], null])"), "ok");
    EXPECT_EQ(outcome<LayerM>(prefix + R"(, null, null, "None", ["empty"], []])"),
              "invalid length 10, expected struct LayerM with 16 elements");

    // Too long: the array's length; the expectation depends on the source.
    EXPECT_EQ(outcome<Point>("[1, 2, 3]"), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(outcome<Point>("[1, 2, 3]", Source::Buffered), "invalid length 3, expected 2 elements in sequence");
    EXPECT_EQ(outcome<BlendIf>("[[], 1]", Source::Buffered), "invalid length 2, expected 1 element in sequence");
    EXPECT_EQ(outcome<Quad>("[1, 2, 3, 4, 5]"), "invalid length 5, expected fewer elements in array");
    EXPECT_EQ(outcome<Quad>("[1, 2, 3, 4, 5]", Source::Buffered),
              "invalid length 5, expected 4 elements in sequence");
    // Short fixed lists report after reading what is there.
    EXPECT_EQ(outcome<Quad>("[1, \"x\"]"), "invalid type: string \"x\", expected f32");
    EXPECT_EQ(outcome<Quad>("[1, 2]"), "invalid length 2, expected an array of length 4");
    EXPECT_EQ(outcome<Quad>("{}"), "invalid type: map, expected an array of length 4");
    EXPECT_EQ(outcome<Pair>("[1]"), "invalid length 1, expected a tuple of size 2");
    EXPECT_EQ(outcome<Pair>("{}"), "invalid type: map, expected a tuple of size 2");
    EXPECT_EQ(outcome<Pair>("[1, 2, 3]"), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(outcome<Pair>("[\"1\", 2]"), "invalid type: string \"1\", expected f64");
    EXPECT_EQ(outcome<BlendIf>(R"({"ranges": [[{"black": [0, 0], "white": [255, 255]}]]})"),
              "invalid length 1, expected an array of length 2");
    EXPECT_EQ(outcome<BlendIf>(R"({"ranges": [[[[0, 0], [255, 255]], [[0, 0], [255, 256]]]]})"),
              "invalid value: integer `256`, expected u8");
}

TEST(ReadEnums, UnitVariantsByNameOrOneKeyObject) {
    const Case cases[] = {
        {R"("Deep")", "ok"},
        {R"({"Deep": null})", "ok"},
        {R"("deep")", "unknown variant `deep`, expected one of `None`, `Shallow`, `Deep`"},
        {R"({"Deep": {}})", "invalid type: map, expected unit"},
        {R"({"Deep": 1})", "invalid type: integer `1`, expected unit"},
        {R"({})", "invalid value: map, expected map with a single key"},
        {R"({"Deep": null, "None": null})", "invalid value: map, expected map with a single key"},
        {R"({"deep": 1})", "unknown variant `deep`, expected one of `None`, `Shallow`, `Deep`"},
        {R"(2)", "invalid type: integer `2`, expected string or map"},
        {R"(null)", "invalid type: null, expected string or map"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome<Knockout>(c.text), c.expected) << c.text;
    // The buffered copy also takes an empty object as the payload.
    EXPECT_EQ(outcome<Knockout>(R"({"Deep": {}})", Source::Buffered), "ok");
    EXPECT_EQ(outcome<Knockout>(R"({"Deep": {"a": 1}})", Source::Buffered), "invalid type: map, expected unit");
    EXPECT_EQ(outcome<FillRule>(R"("x")"), "unknown variant `x`, expected `NonZero` or `EvenOdd`");
    EXPECT_EQ(outcome<Single>(R"("x")"), "unknown variant `x`, expected `Only`");
    EXPECT_EQ(read_ok<SliceKind>(R"("noImage")"), SliceKind::NoImage);
    EXPECT_EQ(outcome<SliceKind>(R"("NoImage")"), "unknown variant `NoImage`, expected `noImage` or `image`");
}

TEST(ReadEnums, VariantsCarryingData) {
    EXPECT_EQ(read_ok<Contour>(R"("Linear")"), Contour{ContourLinear{}});
    EXPECT_EQ(read_ok<Contour>(R"({"Custom": {"name": "c", "points": [[0, 0], [1, 0.5]]}})"),
              Contour(ContourCustom{"c", {{0, 0}, {1, 0.5f}}}));
    EXPECT_EQ(read_ok<Adjustment>(R"({"Exposure": 1.5})"), Adjustment(Exposure{1.5f}));
    EXPECT_EQ(read_ok<Adjustment>(R"({"Levels": [[]]})"), Adjustment(Levels{}));  // a newtype's record takes arrays

    const Case tree_cases[] = {
        {R"("Custom")", "invalid type: unit variant, expected struct variant"},
        {R"({"Custom": ["c", []]})", "invalid type: sequence, expected struct variant"},
        {R"({"Custom": "c"})", "invalid type: string \"c\", expected struct variant"},
        {R"({"Custom": {"name": "c"}})", "missing field `points`"},
        {R"({"Curve": null})", "unknown variant `Curve`, expected `Linear` or `Custom`"},
    };
    for (const auto& c : tree_cases) EXPECT_EQ(outcome<Contour>(c.text), c.expected) << c.text;
    const Case buffered_cases[] = {
        {R"({"Custom": ["c", []]})", "ok"},
        {R"({"Custom": ["c"]})", "invalid length 1, expected struct variant Contour::Custom with 2 elements"},
        {R"({"Custom": ["c", [], 1]})", "invalid length 3, expected 2 elements in sequence"},
        {R"({"Custom": "c"})", "invalid type: string \"c\", expected struct variant"},
        {R"({"Linear": {}})", "ok"},
    };
    for (const auto& c : buffered_cases) EXPECT_EQ(outcome<Contour>(c.text, Source::Buffered), c.expected) << c.text;
    EXPECT_EQ(outcome<Adjustment>(R"("Exposure")"), "invalid type: unit variant, expected newtype variant");
    EXPECT_EQ(outcome<Adjustment>(R"({"Exposure": "x"})"), "invalid type: string \"x\", expected f32");
    EXPECT_EQ(outcome<Adjustment>(R"({"Levels": 1})"), "invalid type: integer `1`, expected struct Levels");
    EXPECT_EQ(outcome<Adjustment>(R"(["Invert"])"), "invalid type: sequence, expected string or map");
    EXPECT_EQ(read_ok<VideoSource>(R"({"File": {"path": "a.mp4"}})"), VideoSource(VideoFile{"a.mp4"}));
    EXPECT_EQ(outcome<VideoSource>(R"({"File": ["a.mp4", 1]})", Source::Buffered),
              "invalid length 2, expected 1 element in sequence");
    EXPECT_EQ(outcome<VideoSource>(R"({"File": []})", Source::Buffered),
              "invalid length 0, expected struct variant VideoSource::File with 1 element");
    EXPECT_EQ(write_text(VideoSource(VideoFile{"a.mp4"})), "{\n  \"File\": {\n    \"path\": \"a.mp4\"\n  }\n}");
    EXPECT_EQ(write_text(VideoSource(VideoBlank{})), "\"Blank\"");
}

TEST(ReadEnums, InternallyTaggedRecords) {
    const auto text = read_ok<ContentM>(
        R"({"text": "ab", "runs": [{"len": 2, "style": {"Size_pt": 1, "size_pt": 9}}],
            "paragraphs": [{"align": {"Center": {}}}], "warp_contour": {"Custom": ["c", [[0, 1]]]}, "kind": "text"})");
    const auto& tc = std::get<TextContent>(text);
    EXPECT_EQ(tc.runs.at(0).style.size_pt, 9.0f);
    EXPECT_EQ(tc.paragraphs.at(0).align, ParagraphAlignment::Center);  // `{}` as unit payload inside
    EXPECT_EQ(tc.warp_contour, Contour(ContourCustom{"c", {{0, 1}}}));  // fields as an array inside
    EXPECT_EQ(read_ok<ContentM>(R"({"kind": "empty", "anything": [1, {"x": 2}]})"), ContentM(EmptyContent{}));
    EXPECT_EQ(read_ok<ContentM>(R"(["adjustment", "Invert"])"), ContentM(AdjustmentContent{Invert{}}));
    EXPECT_EQ(read_ok<ContentM>(R"(["empty"])"), ContentM(EmptyContent{}));
    const auto group = read_ok<ContentM>(
        R"({"kind": "group", "children": [[5, "child", true, [false, false, false, false, false], 1, null, null,
            "Red", ["group", [], false], [], null]]})");
    const auto& child = std::get<GroupContent>(group).children.at(0);
    EXPECT_EQ(child.label, LabelColor::Red);
    EXPECT_FALSE(std::get<GroupContent>(child.content).expanded);
    // Layers inside a group come from the buffered copy.
    EXPECT_EQ(outcome<ContentM>(R"({"kind": "group", "children": [[5, "c", true, [false, false, false, false, false],
            1, null, null, "Red", ["empty"], [], null, 0, {"ranges": []}, "Deep", true, null, 1]]})"),
              "invalid length 17, expected 16 elements in sequence");

    const Case cases[] = {
        {R"({"text": "ab"})", "missing field `kind`"},
        {R"([])", "missing field `kind`"},
        {R"({"kind": "Text"})", "unknown variant `Text`, expected one of `raster`, `adjustment`, `text`, `empty`, `group`"},
        {R"({"kind": 2})", "invalid type: integer `2`, expected variant identifier"},
        {R"({"kind": null})", "invalid type: null, expected variant identifier"},
        {R"("text")", "invalid type: string \"text\", expected internally tagged enum ContentM"},
        {R"({"kind": "text", "text": "a"})", "missing field `runs`"},
        {R"(["text", "a", []])", "invalid length 2, expected struct variant ContentM::Text with 4 elements"},
        {R"(["raster", {"format": "f", "default": "", "tiles": []}, 5])",
         "invalid length 2, expected 1 element in sequence"},
        {R"(["empty", 1, 2])", "invalid length 2, expected 0 elements in sequence"},
        // Records inside a tagged record are read from the buffered copy.
        {R"({"kind": "raster", "surface": ["f", "", [], 4]})", "invalid length 4, expected 3 elements in sequence"},
        {R"({"kind": "text", "text": "", "runs": [], "paragraphs": [], "warp_contour": "Curve"})",
         "unknown variant `Curve`, expected `Linear` or `Custom`"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome<ContentM>(c.text), c.expected) << c.text;

    // A variant's position as the tag: only on a buffered copy.
    EXPECT_EQ(outcome<ContentM>(R"({"kind": 3})", Source::Buffered), "ok");
    EXPECT_EQ(outcome<ContentM>(R"({"kind": 5})", Source::Buffered),
              "invalid value: integer `5`, expected variant index 0 <= i < 5");
    EXPECT_EQ(outcome<ContentM>(R"({"kind": -1})", Source::Buffered),
              "invalid type: integer `-1`, expected variant identifier");

    // The layer around a tagged content stays on the tree.
    EXPECT_EQ(outcome<LayerM>(R"([1, "n", true, [false, false, false, false, false], 1, null, null, "None",
                                  {"kind": "empty"}, [], null, 0, {"ranges": []}, "Deep", true, null, 1])"),
              "invalid length 17, expected fewer elements in array");
}

TEST(ReadValues, FreeJsonAndMapsAreHeldUnchanged) {
    const auto f = read_ok<SmartFilter>(
        R"({"command": "filter.blur", "params": {"radius": 2.5, "z": [1, -2, null], "a": {"b": "c"}},
            "attrs": {"x": 1, "w": [true]}})");
    EXPECT_EQ(f.params["radius"].get<double>(), 2.5);
    EXPECT_TRUE(f.params["z"][0].is_number_unsigned());
    EXPECT_TRUE(f.params["z"][1].is_number_integer());
    EXPECT_EQ(f.attrs.size(), 2u);
    EXPECT_EQ(outcome<SmartFilter>(R"({"command": "c", "params": null, "attrs": []})"),
              "invalid type: sequence, expected a map");
}

TEST(ReadValues, RecordsWithAFormOfTheirOwn) {
    EXPECT_EQ(read_ok<DataValue>(R"({"value": "x", "kind": {"text": {}}, "variable": "v", "note": 1})"),
              (DataValue{"v", DataKind::Text, std::string("x")}));
    const Case cases[] = {
        {R"({"variable": "v", "kind": "visibility", "value": "true"})",
         "invalid type: string \"true\", expected a boolean"},
        {R"({"variable": "v", "kind": "Text", "value": ""})",
         "unknown variant `Text`, expected one of `visibility`, `text`, `pixels`"},
        {R"({"variable": "v", "value": 5})", "missing field `kind`"},
        {R"({"variable": "v", "kind": "text"})", "missing field `value`"},
        {R"(["v", "text", ""])", "invalid type: sequence, expected struct DataValue"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome<DataValue>(c.text), c.expected) << c.text;
    const DataValue dv{"v", DataKind::Pixels, std::string("a.png")};
    EXPECT_EQ(write_text(dv), "{\n  \"variable\": \"v\",\n  \"kind\": \"pixels\",\n  \"value\": \"a.png\"\n}");
    EXPECT_EQ(read_text<DataValue>(write_text(dv)), dv);
}

}  // namespace
}  // namespace lf::records::testing
