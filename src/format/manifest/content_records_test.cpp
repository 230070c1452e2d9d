// The stored contents of type, shape and smart-object layers and the
// document-level records of metadata, saved paths and video sources.

#include <gtest/gtest.h>

#include <limits>

#include "doc/adjustment_json.h"
#include "doc/json_form_test_util.h"
#include "format/manifest/metadata_m.h"
#include "format/manifest/named_path_m.h"
#include "format/manifest/shape_content_m.h"
#include "format/manifest/smart_content_m.h"
#include "format/manifest/text_content_m.h"
#include "format/manifest/video_source_json.h"

namespace lf::format::manifest {
namespace {

using doc::test::check_buffered;
using doc::test::check_cases;
using doc::test::read_ok;
constexpr auto kBuffered = records::Source::Buffered;

constexpr std::string_view kText =
    R"("text": "héllo", "font_family": "Sans", "size_pt": 12,
       "color": {"mode": "Rgb", "c": [0, 0, 0, 0], "alpha": 1}, "transform": {"m": [1, 0, 0, 1, 0, 0]})";

std::string text_object(std::string_view extra = {}) {
    std::string s = "{" + std::string(kText);
    if (!extra.empty()) s += ", " + std::string(extra);
    return s + "}";
}

TEST(TextContentM, Cases) {
    check_buffered<TextContentM>({
        {text_object(), "ok"},
        {R"({"size_pt": 12})", "missing field `text`"},
        {text_object(R"("size_pt": "12")"), "invalid type: string \"12\", expected f32"},
        {text_object(R"("runs": null)"), "invalid type: null, expected a sequence"},
        {text_object(R"("runs": [{"len": 6}])"), "missing field `style`"},
        {text_object(R"("runs": [{"len": -1, "style": {}}])"), "invalid value: integer `-1`, expected usize"},
        {text_object(R"("shape": {"Box": {"x": 0, "y": 0, "width": 10}})"), "missing field `height`"},
        {text_object(R"("shape": "Box")"), "invalid type: unit variant, expected struct variant"},
        {text_object(R"("antialias": "smooth")"),
         "unknown variant `smooth`, expected one of `None`, `Sharp`, `Crisp`, `Strong`, `Smooth`, `Windows`, "
         "`WindowsLcd`"},
        {text_object(R"("warp": {"style": "warpArc", "value": 1, "horizontal_distortion": 0,
                                  "vertical_distortion": 0, "horizontal": 1})"),
         "invalid type: integer `1`, expected a boolean"},
        {text_object(R"("warp": {"style": "warpArc", "value": 1})"), "missing field `horizontal_distortion`"},
        {text_object(R"("warp": ["warpX", 1, 0, 0])"), "invalid length 4, expected struct TextWarp with 5 elements"},
        {text_object(R"("path": {"segments": [[[0, 0], [1, 1], [2, 2]]], "closed": false, "start": 0})"),
         "invalid length 3, expected an array of length 4"},
        {text_object(R"("path": {"segments": [[[0, 0], [1, 1], [2, 2], [3, 3], [4, 4]]], "closed": false, "start": 0})"),
         "invalid length 5, expected 4 elements in sequence"},
        {text_object(R"("path": {"segments": [[[0, 0], [1, 1], [2, 2], [3]]], "closed": false, "start": 0})"),
         "invalid length 1, expected an array of length 2"},
        {text_object(R"("path": {"segments": [], "closed": false})"), "missing field `start`"},
        {R"(["t", "Sans", 12, {"mode": "Rgb", "c": [0, 0, 0, 0], "alpha": 1}, {"m": [1, 0, 0, 1, 0, 0]}, null, null])",
         "ok"},
        {R"(["t", "Sans", 12, {"mode": "Rgb", "c": [0, 0, 0, 0], "alpha": 1}, {"m": [1, 0, 0, 1, 0, 0]}, null])",
         "invalid length 6, expected struct TextContentM with 14 elements"},
    });
    const auto t = read_ok<TextContentM>(text_object(), kBuffered);
    EXPECT_TRUE(t.runs.empty());
    EXPECT_TRUE(std::holds_alternative<doc::PointText>(t.shape));
    EXPECT_EQ(t.orientation, doc::TextOrientation::Horizontal);
    EXPECT_EQ(t.antialias, doc::TextAntialias::Smooth);
    EXPECT_FALSE(t.warp || t.path || t.cache || t.psd_raw);
    EXPECT_EQ(read_ok<TextContentM>(text_object(R"("size_pt": 12.0)"), kBuffered).size_pt, 12.0f);
    const auto unknown_warp = read_ok<TextContentM>(
        text_object(R"("warp": {"style": "warpWobble", "value": 1, "horizontal_distortion": 0,
                                "vertical_distortion": 0, "horizontal": true})"), kBuffered);
    EXPECT_EQ(unknown_warp.warp->style, "warpWobble");
}

TEST(TextContentM, WrittenFormLeavesOutOnlyAnAbsentPath) {
    TextContentM t;
    t.text = "ab";
    t.runs = {{2, doc::CharStyle{}}};
    std::string text = records::write_text(t);
    EXPECT_EQ(text.find("\"path\""), std::string::npos);
    for (std::string_view k : {"\"cache\": null", "\"psd_raw\": null", "\"warp\": null", "\"shape\": \"Point\""})
        EXPECT_NE(text.find(k), std::string::npos) << k;
    t.path = doc::TextPath{{{{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}}, true, 0.25f};
    t.shape = doc::BoxText{1, 2, 30, 40};
    t.warp = doc::TextWarp{};
    t.cache = SurfaceM{};
    t.psd_raw = std::string(64, 'a');
    text = records::write_text(t);
    EXPECT_GT(text.find("\"path\""), text.find("\"warp\""));
    doc::test::expect_round_trip(t);
}

// Stored run lengths are kept by the records and normalised when the content
// enters the model.
TEST(TextContentM, RunsAreNormalisedWhenTheContentEntersTheModel) {
    TextContentM stored = read_ok<TextContentM>(
        text_object(R"("runs": [{"len": 2, "style": {"size_pt": 20}}, {"len": 90, "style": {}}],
                       "paragraphs": [{"len": 1, "style": {}}])"),
        kBuffered);
    // "héllo" is six bytes: the first run ends inside "é", the second runs past the end.
    EXPECT_EQ(stored.runs[0].len, 2u);
    EXPECT_EQ(stored.runs[1].len, 90u);
    const TextContentM held = stored;
    const doc::TextContent t = to_text_content(std::move(stored), std::nullopt, std::nullopt);
    std::uint64_t total = 0;
    for (const auto& r : t.runs) {
        total += r.len;
        // Every boundary falls on a character start.
        ASSERT_LE(total, t.text.size());
        if (total < t.text.size()) {
            EXPECT_NE(static_cast<unsigned char>(t.text[total]) & 0xC0, 0x80) << total;
        }
    }
    EXPECT_EQ(total, t.text.size());
    EXPECT_EQ(t.runs, t.style_runs());
    std::uint64_t paragraphs = 0;
    for (const auto& p : t.paragraphs) paragraphs += p.len;
    EXPECT_EQ(paragraphs, t.text.size());
    // Writing keeps runs as the model holds them; the stored record stays as read.
    EXPECT_EQ(text_content_m(t, std::nullopt, std::nullopt).runs, t.runs);
    EXPECT_EQ(held.runs[1].len, 90u);
}

TEST(ShapeContentM, Cases) {
    check_buffered<ShapeContentM>({
        {R"({})", "ok"},
        {R"([null, null, null])", "ok"},
        {R"([null, null])", "invalid length 2, expected struct ShapeContentM with 6 elements"},
        {R"([null, null, null, {"subpaths": []}, null, null, 1])", "invalid length 7, expected 6 elements in sequence"},
        {R"({"psd_raw": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"path": null})", "invalid type: null, expected struct Path"},
        {R"({"stroke": 5})", "invalid type: integer `5`, expected struct ShapeStroke"},
        {R"({"live": {"kind": "line", "from": [0, 0], "to": [1, 1], "weight": 2}})", "ok"},
    });
    ShapeContentM s;
    s.fill = doc::SolidFill{color::Color::rgb(1, 0, 0)};
    s.stroke = doc::ShapeStroke{};
    s.live = doc::LiveRect{{0, 0, 10, 10}, {1, 1, 1, 1}};
    doc::test::expect_round_trip(s);
    doc::test::expect_round_trip(ShapeContentM{});
    const std::string text = records::write_text(ShapeContentM{});
    for (std::string_view k : {"\"fill\": null", "\"cache\": null", "\"psd_raw\": null", "\"stroke\": null",
                               "\"live\": null"})
        EXPECT_NE(text.find(k), std::string::npos) << k;
}

constexpr std::string_view kSmart =
    R"("source": {"kind": "linked", "path": "/tmp/x.psd"}, "transform": {"m": [1, 0, 0, 1, 0, 0]},
       "smart_filters": [{"command": "filter.blur.gaussianBlur", "params": {"radius": 2}, "blend": "Normal",
                          "opacity": 1, "visible": true}])";

std::string smart_object(std::string_view extra = {}) {
    std::string s = "{" + std::string(kSmart);
    if (!extra.empty()) s += ", " + std::string(extra);
    return s + "}";
}

TEST(SmartContentM, Cases) {
    check_buffered<SmartContentM>({
        {smart_object(), "ok"},
        {smart_object(R"("filters_enabled": null)"), "invalid type: null, expected a boolean"},
        {smart_object(R"("stack_mode": null, "warp": null, "filter_mask": null, "perspective": null)"), "ok"},
        {smart_object(R"("stack_mode": {"Median": null})"), "ok"},
        {smart_object(R"("stack_mode": "median")"),
         "unknown variant `median`, expected one of `Entropy`, `Kurtosis`, `Maximum`, `Mean`, `Median`, `Minimum`, "
         "`Range`, `Skewness`, `StandardDeviation`, `Summation`, `Variance`"},
        {smart_object(R"("perspective": [1, 0, 0, 0, 1, 0, 0, 0])"), "invalid length 8, expected an array of length 9"},
        {smart_object(R"("perspective": [1, 0, 0, 0, 1, 0, 0, 0, 1, 0])"),
         "invalid length 10, expected 9 elements in sequence"},
        {smart_object(R"("warp": ["arc"])"), "invalid length 5, expected struct Warp with 7 elements"},
        {smart_object(R"("warp": [])"), "invalid length 0, expected struct Warp with 7 elements"},
        {smart_object(R"("warp": {"style": "Arc", "bounds": [0, 0, 1, 1]})"),
         "unknown variant `Arc`, expected one of `none`, `custom`, `arc`, `arcLower`, `arcUpper`, `arch`, `bulge`, "
         "`shellLower`, `shellUpper`, `flag`, `wave`, `fish`, `rise`, `fisheye`, `inflate`, `squeeze`, `twist`"},
        {smart_object(R"("warp": {"bend": 1})"), "missing field `style`"},
        {smart_object(R"("warp": {"style": "custom", "bounds": [0, 0, 1, 1],
                                  "mesh": {"us": [0, 1], "vs": [0, 1], "points": [[0, 0, 0]]}})"),
         "invalid length 3, expected 2 elements in sequence"},
        {smart_object(R"("warp": {"style": "custom", "bounds": [0, 0, 1, 1], "mesh": {"us": [0, 1], "vs": [0, 1]}})"),
         "missing field `points`"},
        {R"({"transform": {"m": [1, 0, 0, 1, 0, 0]}})", "missing field `source`"},
        {R"([{"kind": "linked", "path": "p"}, {"m": [1, 0, 0, 1, 0, 0]}, []])",
         "invalid length 3, expected struct SmartContentM with 10 elements"},
        {R"([{"kind": "linked", "path": "p"}, {"m": [1, 0, 0, 1, 0, 0]}, [], null, null])", "ok"},
    });
    const auto s = read_ok<SmartContentM>(smart_object(), kBuffered);
    EXPECT_TRUE(s.filters_enabled);
    EXPECT_FALSE(s.cache || s.psd_raw || s.filter_mask || s.warp || s.stack_mode || s.perspective);
    // The filter's command and parameters are carried as text.
    ASSERT_EQ(s.smart_filters.size(), 1u);
    EXPECT_EQ(s.smart_filters[0].command, "filter.blur.gaussianBlur");
    EXPECT_EQ(s.smart_filters[0].params.dump(), R"({"radius":2})");
    // A mesh of the wrong point count is read as stored.
    const auto meshy = read_ok<SmartContentM>(
        smart_object(R"("warp": {"style": "custom", "bounds": [0, 0, 1, 1],
                                 "mesh": {"us": [0, 0.5, 1], "vs": [0, 1], "points": [[0, 0]]}})"),
        kBuffered);
    EXPECT_EQ(meshy.warp->mesh->points.size(), 1u);

    const std::string text = records::write_text(s);
    for (std::string_view k : {"\"cache\": null", "\"psd_raw\": null", "\"filter_mask\": null", "\"warp\": null",
                               "\"stack_mode\": null"})
        EXPECT_NE(text.find(k), std::string::npos) << k;
    EXPECT_EQ(text.find("perspective"), std::string::npos);

    SmartContentM full = s;
    geom::Warp warp;
    warp.style = geom::WarpStyle::Custom;
    warp.bounds = {0, 0, 10, 10};
    warp.mesh = geom::BezierMesh::identity(warp.bounds, 1, 1);
    full.warp = warp;
    full.stack_mode = doc::StackMode::Median;
    full.perspective = std::array<double, 9>{1, 0, 0, 0, 1, 0, 0.001, 0, 1};
    full.filter_mask = MaskM{};
    full.source = SmartSourceM{EmbeddedSourceM{"a.psb", std::string(64, '0')}};
    doc::test::expect_round_trip(full);
    const std::string warp_text = records::write_text(warp);
    EXPECT_NE(warp_text.find("\"hDistort\": 0.0"), std::string::npos) << warp_text;
    EXPECT_NE(warp_text.find("\"style\": \"custom\""), std::string::npos);
    EXPECT_NE(warp_text.find("\"points\": [\n      [\n        0.0,\n        0.0\n      ],"), std::string::npos)
        << warp_text;
}

TEST(SmartContentM, SmartFilterCases) {
    check_buffered<std::vector<doc::SmartFilter>>({
        {R"([])", "ok"},
        {R"([["filter.blur.gaussianBlur", {"radius": 2}, "Multiply", 0.5, false]])", "ok"},
        {R"([["filter.blur.gaussianBlur", {}, "Normal", 1]])",
         "invalid length 4, expected struct SmartFilter with 5 elements"},
        {R"([["f", {}, "Normal", 1, true, 6]])", "invalid length 6, expected 5 elements in sequence"},
        {R"([{"command": "f", "params": {}, "blend": "Normal", "opacity": 1}])", "missing field `visible`"},
        {R"([{"params": {}, "blend": "Normal", "opacity": 1}])", "missing field `command`"},
        {R"([{"command": "f", "params": null, "blend": "Normal", "opacity": 2, "visible": true, "label": "x"}])", "ok"},
        {R"([{"command": "f", "params": null, "blend": "Normal", "opacity": "0.5", "visible": true}])",
         "invalid type: string \"0.5\", expected f32"},
        {R"([{"command": "f", "params": null, "blend": "Normal", "opacity": 1, "visible": 1}])",
         "invalid type: integer `1`, expected a boolean"},
        {R"({})", "invalid type: map, expected a sequence"},
        {R"(["x"])", "invalid type: string \"x\", expected struct SmartFilter"},
    });
    const auto filters = read_ok<std::vector<doc::SmartFilter>>(
        R"([{"command": "f", "params": {"b": 1, "a": 2}, "blend": "Normal", "opacity": -1, "visible": true,
             "label": "x"}])",
        kBuffered);
    EXPECT_EQ(filters[0].opacity, -1.0f);
    EXPECT_EQ(records::write_text(filters),
              "[\n  {\n    \"command\": \"f\",\n    \"params\": {\n      \"a\": 2,\n      \"b\": 1\n    },\n"
              "    \"blend\": \"Normal\",\n    \"opacity\": -1.0,\n    \"visible\": true\n  }\n]");
}

TEST(ShapeContentM, NonFiniteStrokeWidthAndHugeCurvePointWriteAndReadBack) {
    ShapeContentM s;
    s.stroke = doc::ShapeStroke{};
    s.stroke->width = std::numeric_limits<float>::quiet_NaN();
    s.stroke->dashes = {std::numeric_limits<float>::infinity()};
    auto back = records::read_text<ShapeContentM>(records::write_text(s));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->stroke->width, 0.0f);
    EXPECT_EQ(back->stroke->dashes[0], std::numeric_limits<float>::max());
    // A curve point of 1e39 is beyond f32: it reads as the largest f32 and
    // writes and reads back as that.
    const auto curve = read_ok<doc::Adjustment>(
        R"({"Curves": {"master": [[1e39, -1e39]], "per_channel": [[], [], []]}})");
    const auto again = records::read_text<doc::Adjustment>(records::write_text(curve));
    ASSERT_TRUE(again) << again.error().message();
    EXPECT_EQ(std::get<doc::Curves>(*again).master[0].input, std::numeric_limits<float>::max());
    EXPECT_EQ(std::get<doc::Curves>(*again).master[0].output, -std::numeric_limits<float>::max());
}

TEST(VideoSourceJson, Cases) {
    check_cases<doc::VideoSource>({
        {R"("Blank")", "ok"},
        {R"({"Blank": null})", "ok"},
        {R"({"File": {"path": "clip.mp4", "other": 1}})", "ok"},
        {R"({"File": {}})", "missing field `path`"},
        {R"({"File": {"path": 5}})", "invalid type: integer `5`, expected a string"},
        {R"("File")", "invalid type: unit variant, expected struct variant"},
        {R"({"File": "clip.mp4"})", "invalid type: string \"clip.mp4\", expected struct variant"},
        {R"({"Blank": 1})", "invalid type: integer `1`, expected unit"},
        {R"("blank")", "unknown variant `blank`, expected `Blank` or `File`"},
    });
    EXPECT_EQ(doc::test::outcome<doc::VideoSource>(R"({"File": ["clip.mp4"]})", records::Source::Tree),
              "invalid type: sequence, expected struct variant");
    check_buffered<doc::VideoSource>({
        {R"({"File": ["clip.mp4"]})", "ok"},
        {R"({"File": []})", "invalid length 0, expected struct variant VideoSource::File with 1 element"},
    });
    doc::test::expect_round_trip(doc::VideoSource{doc::VideoFile{"a/b.mov"}});
    EXPECT_EQ(records::write_text(doc::VideoSource{}), "\"Blank\"");
}

TEST(MetadataM, Cases) {
    check_cases<MetadataM>({
        {R"({"psd_resources": [], "psd_global_blocks": []})", "ok"},
        {R"({})", "missing field `psd_resources`"},
        {R"({"psd_resources": []})", "missing field `psd_global_blocks`"},
        {R"([null, null, []])", "invalid length 3, expected struct MetadataM with 4 elements"},
        {R"({"psd_resources": [[1000, "n"]], "psd_global_blocks": []})",
         "invalid length 2, expected a tuple of size 3"},
        {R"({"psd_resources": [[70000, "n", "k"]], "psd_global_blocks": []})",
         "invalid value: integer `70000`, expected u16"},
        {R"({"psd_resources": [], "psd_global_blocks": [["3842494d", 5, "k"]]})",
         "invalid type: integer `5`, expected a string"},
    });
    MetadataM m;
    m.xmp = "<x:xmpmeta/>";
    m.psd_resources = {{1005, "res", std::string(64, 'b')}};
    m.psd_global_blocks = {{four_byte_hex({'8', 'B', 'I', 'M'}), "4c756e69", std::string(64, 'c')}};
    EXPECT_EQ(m.psd_global_blocks[0].signature, "3842494d");
    doc::test::expect_round_trip(m);
    const std::string text = records::write_text(m);
    EXPECT_NE(text.find("\"psd_resources\": [\n    [\n      1005,\n      \"res\","), std::string::npos) << text;
    EXPECT_NE(records::write_text(MetadataM{}).find("\"exif\": null,\n  \"psd_resources\": [],\n  \"psd_global_blocks\": []"),
              std::string::npos);
}

TEST(NamedPathM, Cases) {
    check_cases<NamedPathM>({
        {R"({"name": "p", "path": {"subpaths": []}, "psd_raw": null})", "ok"},
        {R"({"name": "p", "path": {"subpaths": []}})", "ok"},
        {R"(["p", {"subpaths": []}])", "invalid length 2, expected struct NamedPathM with 3 elements"},
        {R"({"name": "p"})", "missing field `path`"},
    });
    doc::test::expect_round_trip(NamedPathM{"p", doc::Path{}, std::string(64, 'd')});
}

}  // namespace
}  // namespace lf::format::manifest
