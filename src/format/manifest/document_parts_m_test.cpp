// The document-level records of the manifest beside the layer tree: global
// light, clipping path, patterns, colour table, duotone, timeline, the
// measurement records with the ruler, notes, and the Blend If ranges of a
// layer.

#include <gtest/gtest.h>

#include "doc/blend_if_json.h"
#include "doc/document_values_json.h"
#include "doc/measurement_json.h"
#include "format/manifest/duotone_m.h"
#include "format/manifest/manifest_test_util.h"
#include "format/manifest/pattern_m.h"

namespace lf::format::manifest {
namespace {

using namespace testing;

TEST(DocumentParts, GlobalLightClippingPathAndPatterns) {
    check_cases<doc::GlobalLight>({
        {R"({"angle": 120, "altitude": 30})", "ok"},
        {R"({"angle": 120})", "missing field `altitude`"},
        {R"([120])", "invalid length 1, expected struct GlobalLight with 2 elements"},
    });
    EXPECT_EQ(records::write_text(doc::GlobalLight{120, 30}), "{\n  \"angle\": 120.0,\n  \"altitude\": 30.0\n}");
    check_cases<doc::ClippingPath>({
        {R"({"name": "Path 1", "flatness": 2})", "ok"},
        {R"(["Path 1"])", "invalid length 1, expected struct ClippingPath with 2 elements"},
        {R"({"name": 3, "flatness": 2})", "invalid type: integer `3`, expected a string"},
    });
    const std::string surface = R"({"format": ["Rgb", "U8", true], "default": "00000000", "tiles": []})";
    check_cases<PatternM>({
        {R"({"id": "a", "name": "b", "width": 0, "height": 4, "surface": )" + surface + "}", "ok"},
        {R"({"id": "a", "name": "b", "width": 4})", "missing field `height`"},
        {R"({"id": "a", "name": "b", "width": -4, "height": 4, "surface": )" + surface + "}",
         "invalid value: integer `-4`, expected u32"},
        {R"(["a", "b", 1, 1])", "invalid length 4, expected struct PatternM with 5 elements"},
        {"null", "invalid type: null, expected struct PatternM"},
    });
}

TEST(DocumentParts, ColorTableDuotoneAndTimeline) {
    check_cases<doc::ColorTable>({
        {R"({"colors": [[0, 0, 0]], "transparent": 7})", "ok"},
        {R"({"colors": [[0, 0, 0], [255, 255, 255]]})", "ok"},
        {R"([[[0, 0, 0]]])", "ok"},
        {R"({"colors": [], "transparent": 256})", "invalid value: integer `256`, expected u8"},
        {R"({"colors": [[0, 0]]})", "invalid length 2, expected an array of length 3"},
        {R"({"transparent": 1})", "missing field `colors`"},
    });
    // One entry with an index beyond it is kept: the reader checks no range.
    const auto table = read_ok<doc::ColorTable>(R"({"colors": [[0, 0, 0]], "transparent": 7})");
    EXPECT_EQ(table.transparent, std::optional<std::uint8_t>(7));
    EXPECT_FALSE(read_ok<doc::ColorTable>(R"({"colors": []})").transparent);
    EXPECT_NE(records::write_text(doc::ColorTable{{{0, 0, 0}, {255, 255, 255}}, std::nullopt})
                  .find("\"transparent\": null"),
              std::string::npos);

    check_cases<DuotoneM>({
        {R"({"inks": [{"name": "Black", "color": [0, 0, 0], "curve": [[0, 0], [1, 1]]}], "psd_raw": [1, 2, 255]})", "ok"},
        {R"({"inks": [], "psd_raw": [256]})", "invalid value: integer `256`, expected u8"},
        {R"({"inks": [["Black", [0, 0, 0]]]})", "invalid length 2, expected struct DuotoneInk with 3 elements"},
        {R"({"inks": [{"name": "Black"}]})", "missing field `color`"},
        {R"([])", "invalid length 0, expected struct Duotone with 2 elements"},
    });
    const auto duo = read_ok<DuotoneM>(
        R"({"inks": [{"name": "Black", "color": [0, 0, 0], "curve": [[0, 0], [1, 1]]}], "psd_raw": [1, 2, 255]})");
    EXPECT_EQ(duo.psd_raw, (std::vector<std::uint8_t>{1, 2, 255}));
    ASSERT_EQ(duo.inks.size(), 1u);
    EXPECT_EQ(duo.inks[0].curve.size(), 2u);
    expect_round_trip(duo);

    check_cases<doc::Timeline>({
        {R"({"fps": 24, "duration": 48, "current": 0, "work_end": 48})", "ok"},
        {R"({"current": 100, "duration": 10, "fps": 0, "work_end": 0, "work_start": 5})", "ok"},
        {R"({"fps": 24, "duration": 48, "current": 0})", "missing field `work_end`"},
        {R"({"fps": 24, "duration": -1, "current": 0, "work_end": 1})", "invalid value: integer `-1`, expected usize"},
        {R"({"fps": 24, "duration": 1.5, "current": 0, "work_end": 1})",
         "invalid type: floating point `1.5`, expected usize"},
        {R"([24, 48, 0])", "invalid length 4, expected struct Timeline with 5 elements"},
        {R"([24, 48, 0, 0])", "invalid length 4, expected struct Timeline with 5 elements"},
    });
    const auto t = read_ok<doc::Timeline>(R"({"fps": 24, "duration": 48, "current": 0, "work_end": 48})");
    EXPECT_EQ(t.work_start, 0u);
    EXPECT_NE(records::write_text(t).find("\"work_start\": 0,"), std::string::npos);
}

TEST(DocumentParts, MeasurementRecordsDefaultEveryField) {
    check_cases<doc::Measurement>({
        {"{}", "ok"},
        {"[]", "ok"},
        {R"({"ruler": null})", "ok"},
        {R"({"scale": null})", "invalid type: null, expected struct MeasurementScale"},
        {R"({"active_count_group": -1})", "invalid value: integer `-1`, expected usize"},
        {R"({"count_groups": [{"marker_size": 1.0}]})", "invalid type: floating point `1.0`, expected u32"},
        {R"({"count_groups": [{"points": [{"x": 1, "y": 2}]}]})",
         "invalid type: map, expected an array of length 2"},
        {R"({"ruler": {"start": [0, 0], "end": [3, 4], "protractor": [1]}})",
         "invalid length 1, expected an array of length 2"},
    });
    // Read from the tree only: a long array names no count there.
    EXPECT_EQ(outcome<doc::Measurement>(R"([{}, [], 0, null, 1])"), "invalid length 5, expected fewer elements in array");
    EXPECT_EQ(read_ok<doc::Measurement>("{}"), doc::Measurement{});
    EXPECT_EQ(read_ok<doc::Measurement>("[]"), doc::Measurement{});
    const auto scale = read_ok<doc::MeasurementScale>(R"({"units": "mm"})");
    EXPECT_EQ(scale.pixel_length, 1.0);
    EXPECT_EQ(scale.logical_length, 1.0);
    const auto group = read_ok<doc::CountGroup>(R"(["Trees"])");
    EXPECT_EQ(group.name, "Trees");
    EXPECT_EQ(group.color, color::Color::rgb(1, 0, 0));
    EXPECT_EQ(group.label_size, 8u);
    EXPECT_EQ(read_ok<doc::Measurement>(R"({"active_count_group": 2, "count_groups": [{}]})").active_count_group, 2u);
    const auto ruler = read_ok<doc::Ruler>(R"({"start": [0, 0], "end": [3, 4]})");
    EXPECT_FALSE(ruler.protractor);
    EXPECT_NE(records::write_text(ruler).find("\"protractor\": null"), std::string::npos);

    doc::Measurement m;
    m.scale = {"cm", 2.5, 1.0};
    m.count_groups.push_back({});
    m.count_groups[0].points = {{1, 2}, {3.5, -4}};
    m.ruler = doc::Ruler{{0, 0}, {3, 4}, std::array<double, 2>{1, 1}};
    const std::string text = records::write_text(m);
    // Stored order: the lengths before the units.
    EXPECT_NE(text.find("\"pixel_length\": 2.5,\n    \"logical_length\": 1.0,\n    \"units\": \"cm\""),
              std::string::npos)
        << text;
    expect_round_trip(m);

    check_cases<doc::Note>({
        {"{}", "ok"},
        {R"({"position": [10]})", "invalid length 1, expected an array of length 2"},
        {R"({"open": null})", "invalid type: null, expected a boolean"},
    });
    EXPECT_EQ(outcome<doc::Note>(R"({"position": [10, 20, 30]})"), "invalid length 3, expected fewer elements in array");
    const auto note = read_ok<doc::Note>("{}");
    EXPECT_EQ(note.color, color::Color::rgb(1, 1, 0.51f));
    EXPECT_FALSE(note.open);
}

TEST(DocumentParts, BlendIfRangePairs) {
    check_cases<doc::BlendIf>({
        {R"({"ranges": []})", "ok"},
        {R"([[]])", "ok"},
        {R"({})", "missing field `ranges`"},
        {R"({"ranges": [[{"black": [10, 0], "white": [255, 255]}, {"black": [200, 220], "white": [100, 120]}]]})",
         "ok"},
        {R"({"ranges": [[{"black": [0, 256], "white": [255, 255]}, {"black": [0, 0], "white": [255, 255]}]]})",
         "invalid value: integer `256`, expected u8"},
        {R"({"ranges": [[{"black": [0, 12.5], "white": [255, 255]}, {"black": [0, 0], "white": [255, 255]}]]})",
         "invalid type: floating point `12.5`, expected u8"},
        {R"({"ranges": [[{"black": [0, 0], "white": [255, 255]}]]})",
         "invalid length 1, expected an array of length 2"},
        {R"({"ranges": [[[[0, 0]], {"black": [0, 0], "white": [255, 255]}]]})",
         "invalid length 1, expected struct BlendRange with 2 elements"},
        {R"({"ranges": [[{"white": [255, 255]}, {"black": [0, 0], "white": [255, 255]}]]})",
         "missing field `black`"},
        {R"({"ranges": 1})", "invalid type: integer `1`, expected a sequence"},
    });
    const auto b = read_ok<doc::BlendIf>(
        R"({"ranges": [[{"black": [10, 0], "white": [255, 255]}, {"black": [200, 220], "white": [100, 120]}]]})");
    ASSERT_EQ(b.ranges.size(), 1u);
    EXPECT_EQ(b.ranges[0].this_layer.black, (std::array<std::uint8_t, 2>{10, 0}));
    EXPECT_EQ(b.ranges[0].underlying.white, (std::array<std::uint8_t, 2>{100, 120}));
    EXPECT_EQ(records::write_text(doc::BlendIfEntry{}), R"([
  {
    "black": [
      0,
      0
    ],
    "white": [
      255,
      255
    ]
  },
  {
    "black": [
      0,
      0
    ],
    "white": [
      255,
      255
    ]
  }
])");
    expect_round_trip(b);
}

}  // namespace
}  // namespace lf::format::manifest
