// The stored form of adjustments: wrapping, defaults, omissions, fixed lengths
// and the reader's exact texts.

#include "doc/adjustment_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/json_form_test_util.h"
#include "records/value.h"

namespace lf::doc {
namespace {

using test::check_buffered;
using test::check_cases;
using test::read_ok;

constexpr std::string_view kLevelsChannel =
    R"({"in_black": 0, "in_white": 1, "gamma": 1, "out_black": 0, "out_white": 1})";

std::string levels_with(std::string_view body) {
    std::string s(body);
    for (std::size_t at; (at = s.find("M")) != std::string::npos;) s.replace(at, 1, kLevelsChannel);
    return s;
}

TEST(AdjustmentJson, WrappingCases) {
    check_cases<Adjustment>({
        {R"("Invert")", "ok"},
        {R"({"Invert": null})", "ok"},
        {R"("Threshold")", "invalid type: unit variant, expected struct variant"},
        {R"({"Threshold": 0.5})", "invalid type: floating point `0.5`, expected struct variant"},
        {R"({"Threshold": null})", "invalid type: null, expected struct variant"},
        {R"({"Threshold": {"level": 0.5}})", "ok"},
        {R"({"Levels": {}, "Curves": {}})", "invalid value: map, expected map with a single key"},
        {R"(5)", "invalid type: integer `5`, expected string or map"},
        {R"({"Vignette": {}})",
         "unknown variant `Vignette`, expected one of `BrightnessContrast`, `Levels`, `Curves`, `Exposure`, "
         "`Vibrance`, `HueSaturation`, `ColorBalance`, `BlackWhite`, `PhotoFilter`, `ChannelMixer`, "
         "`ColorLookup`, `Invert`, `Posterize`, `Threshold`, `GradientMap`, `SelectiveColor`, `Unsupported`"},
        {R"({"Exposure": {"gamma": 1, "note": "x", "offset": 0, "exposure": 2}})", "ok"},
        {R"({"Exposure": {"Exposure": {}, "offset": 0, "gamma": 1}})", "missing field `exposure`"},
    });
    // Inside a layer's content (always buffered) the unit may be {} and a
    // variant's fields an array.
    check_buffered<Adjustment>({
        {R"({"Invert": {}})", "ok"},
        {R"({"Invert": []})", "invalid type: sequence, expected unit"},
        {R"({"Invert": 1})", "invalid type: integer `1`, expected unit"},
        {R"({"Threshold": [0.5]})", "ok"},
        {R"({"Threshold": []})", "invalid length 0, expected struct variant Adjustment::Threshold with 1 element"},
        {R"({"Threshold": [0.5, 1]})", "invalid length 2, expected 1 element in sequence"},
    });
    EXPECT_EQ(read_ok<Adjustment>(R"({"Threshold": [0.5]})", records::Source::Buffered),
              Adjustment{Threshold{0.5f}});
    // Member order and extra members do not matter.
    EXPECT_EQ(read_ok<Adjustment>(R"({"Exposure": {"gamma": 1.5, "note": "x", "offset": 0.25, "exposure": 2}})"),
              Adjustment{(Exposure{2, 0.25f, 1.5f})});
    EXPECT_EQ(read_ok<Adjustment>(R"({"ColorLookup": {"dither": true, "tetrahedral": true, "size": 2, "lut": null,
                                     "name": "x"}})"),
              read_ok<Adjustment>(R"({"ColorLookup": {"name": "x", "lut": null, "size": 2, "tetrahedral": true,
                                     "dither": true}})"));
}

TEST(AdjustmentJson, FieldCases) {
    check_cases<Adjustment>({
        {levels_with(R"({"Levels": {"master": M, "per_channel": [M, M]}})"),
         "invalid length 2, expected an array of length 3"},
        {R"({"Curves": {"per_channel": [[], [], []]}})", "missing field `master`"},
        {R"({"Curves": {"master": [], "per_channel": [[], [], []]}})", "ok"},
        {R"({"Curves": {"master": [{"input": 0}], "per_channel": [[], [], []]}})", "missing field `output`"},
        {R"({"ColorLookup": {"name": "x", "size": 2}})", "ok"},
        {R"({"ColorLookup": {"name": "x", "size": -1}})", "invalid value: integer `-1`, expected u32"},
        {R"({"ColorLookup": {"name": "x", "size": 33.0}})", "invalid type: floating point `33.0`, expected u32"},
        {R"({"ColorLookup": {"name": "x", "size": 2, "lut": [0, "1"]}})", "invalid type: string \"1\", expected f32"},
        {R"({"Posterize": {"levels": 4}})", "ok"},
        {R"({"Posterize": {"levels": 4.5}})", "invalid type: floating point `4.5`, expected u32"},
        {R"({"GradientMap": {"stops": [[0.5, [1, 0, 0]]], "reverse": false}})", "ok"},
        {R"({"GradientMap": {"stops": [[0.5]], "reverse": false}})", "invalid length 1, expected a tuple of size 2"},
        {R"({"GradientMap": {"stops": [{"location": 0.5}], "reverse": false}})",
         "invalid type: map, expected a tuple of size 2"},
        {R"({"Unsupported": {"psd_key": "xxxx", "raw": [0, 255]}})", "ok"},
        {R"({"Unsupported": {"psd_key": "xxxx", "raw": [256]}})", "invalid value: integer `256`, expected u8"},
        {R"({"Unsupported": {"psd_key": "xxxx", "raw": "00ff"}})",
         "invalid type: string \"00ff\", expected a sequence"},
        {R"({"BrightnessContrast": {"brightness": 1000, "contrast": 0, "legacy": false}})", "ok"},
        {R"({"BrightnessContrast": {"brightness": 1, "contrast": 0, "legacy": 0}})",
         "invalid type: integer `0`, expected a boolean"},
        {R"({"HueSaturation": {"hue": 0, "saturation": 0, "lightness": 0, "colorize": false, "ranges": []}})",
         "invalid length 0, expected an array of length 6"},
        {R"({"SelectiveColor": {"relative": true, "adjustments": [[0, 0, 0, 0]]}})",
         "invalid length 1, expected an array of length 9"},
        {R"({"ChannelMixer": {"matrix": [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1]], "monochrome": false}})",
         "invalid length 3, expected an array of length 4"},
    });
    check_buffered<Adjustment>({
        {R"({"GradientMap": {"stops": [[0.5, [1, 0, 0, 0]]], "reverse": false}})",
         "invalid length 4, expected 3 elements in sequence"},
        {R"({"GradientMap": {"stops": [[0.5, [1, 0, 0], 1]], "reverse": false}})",
         "invalid length 3, expected 2 elements in sequence"},
        {levels_with(R"({"Levels": [M, [M, M, M]]})"), "ok"},
        {levels_with(R"({"Levels": [M]})"), "invalid length 1, expected struct variant Adjustment::Levels with 4 elements"},
    });
}

TEST(AdjustmentJson, DefaultsOfMissingKeys) {
    const auto levels = std::get<Levels>(read_ok<Adjustment>(levels_with(R"({"Levels": {"master": M, "per_channel": [M, M, M]}})")));
    EXPECT_EQ(levels.space, ChannelSpace::Rgb);
    EXPECT_EQ(levels.black, LevelsChannel{});
    EXPECT_EQ(read_ok<Adjustment>(levels_with(R"({"Levels": [M, [M, M, M]]})"), records::Source::Buffered),
              Adjustment{levels});

    const auto curves = std::get<Curves>(read_ok<Adjustment>(R"({"Curves": {"master": [], "per_channel": [[], [], []]}})"));
    EXPECT_TRUE(curves.black.empty());
    EXPECT_EQ(curves.space, ChannelSpace::Rgb);

    const auto hs = std::get<HueSaturation>(
        read_ok<Adjustment>(R"({"HueSaturation": {"hue": 0, "saturation": 0, "lightness": 0, "colorize": false}})"));
    EXPECT_EQ(hs.ranges, default_hue_ranges());
    // The standard ranges of the stored form are the model's.
    const std::array<std::array<float, 4>, 6> bounds{{{-45, -15, 15, 45},
                                                      {15, 45, 75, 105},
                                                      {75, 105, 135, 165},
                                                      {135, 165, 195, 225},
                                                      {195, 225, 255, 285},
                                                      {255, 285, 315, 345}}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(hs.ranges[i].bounds, bounds[i]) << i;
        EXPECT_EQ(hs.ranges[i].hue, 0.0f);
    }

    const auto bw = std::get<BlackWhite>(read_ok<Adjustment>(R"({"BlackWhite": {"weights": [40, 60, 40, 60, 20, 80]}})"));
    EXPECT_FALSE(bw.tint);
    const auto lookup = std::get<ColorLookup>(read_ok<Adjustment>(R"({"ColorLookup": {"name": "x", "size": 2}})"));
    EXPECT_FALSE(lookup.lut);
    EXPECT_FALSE(lookup.tetrahedral);
    EXPECT_FALSE(lookup.dither);
    const auto mixer = std::get<ChannelMixer>(read_ok<Adjustment>(
        R"({"ChannelMixer": {"matrix": [[1,0,0,0],[0,1,0,0],[0,0,1,0]], "monochrome": false, "cmyk": null}})"));
    EXPECT_FALSE(mixer.cmyk);
    const auto map = std::get<GradientMap>(read_ok<Adjustment>(R"({"GradientMap": {"stops": [], "reverse": false}})"));
    EXPECT_FALSE(map.dither);
    EXPECT_TRUE(map.ink_stops.empty());
    EXPECT_TRUE(map.stops.empty());
}

TEST(AdjustmentJson, WrittenForm) {
    EXPECT_EQ(records::write_text(Adjustment{Invert{}}), "\"Invert\"");
    EXPECT_EQ(records::write_text(Adjustment{Threshold{0.5f}}), "{\n  \"Threshold\": {\n    \"level\": 0.5\n  }\n}");
    EXPECT_EQ(records::write_text(Adjustment{Unsupported{"ab\"c", SharedBytes{0, 255}}}),
              "{\n  \"Unsupported\": {\n    \"psd_key\": \"ab\\\"c\",\n    \"raw\": [\n      0,\n      255\n    ]\n  }\n}");
    EXPECT_EQ(records::write_text(Adjustment{Unsupported{"k", SharedBytes{}}}),
              "{\n  \"Unsupported\": {\n    \"psd_key\": \"k\",\n    \"raw\": []\n  }\n}");

    struct KeyCase {
        Adjustment value;
        std::vector<std::string> keys;
    };
    ChannelMixer with_cmyk;
    with_cmyk.cmyk = CmykMixerMatrix{};
    GradientMap with_inks;
    with_inks.ink_stops = {{0.5f, {0, 0, 0, 1}}};
    Curves empty_curves;
    empty_curves.master.clear();
    const KeyCase cases[] = {
        {ChannelMixer{}, {"matrix", "monochrome"}},
        {with_cmyk, {"matrix", "monochrome", "cmyk"}},
        {GradientMap{}, {"stops", "reverse", "dither"}},
        {with_inks, {"stops", "reverse", "dither", "ink_stops"}},
        {BlackWhite{}, {"weights", "tint"}},
        {ColorLookup{}, {"name", "lut", "size", "tetrahedral", "dither"}},
        {Levels{}, {"master", "per_channel", "space", "black"}},
        {empty_curves, {"master", "per_channel", "space", "black"}},
    };
    for (const auto& c : cases) {
        const std::string text = records::write_text(c.value);
        auto tree = records::parse_json(text);
        ASSERT_TRUE(tree);
        const auto& body = tree->begin().value();
        std::vector<std::string> keys;
        // Written order is declaration order: find each key's place in the text.
        std::size_t last = 0;
        for (const auto& k : c.keys) {
            const std::size_t at = text.find("\"" + k + "\":");
            ASSERT_NE(at, std::string::npos) << k << " in " << text;
            EXPECT_GT(at, last) << k;
            last = at;
        }
        EXPECT_EQ(body.size(), c.keys.size()) << text;
        test::expect_round_trip(c.value);
    }
    EXPECT_NE(records::write_text(Adjustment{BlackWhite{}}).find("\"tint\": null"), std::string::npos);
    EXPECT_NE(records::write_text(Adjustment{ColorLookup{}}).find("\"lut\": null"), std::string::npos);
    EXPECT_NE(records::write_text(Adjustment{empty_curves}).find("\"master\": []"), std::string::npos);
}

TEST(AdjustmentJson, SharedLookupTableAndValuesKeptUnchanged) {
    const auto a = read_ok<Adjustment>(R"({"ColorLookup": {"name": "x", "lut": [0, 0.5, 1], "size": 1}})");
    const auto& lookup = std::get<ColorLookup>(a);
    ASSERT_TRUE(lookup.lut);
    EXPECT_EQ(lookup.lut->size(), 3u);
    const Adjustment copy = a;
    EXPECT_TRUE(std::get<ColorLookup>(copy).lut->shares_with(*lookup.lut));
    const auto bc = std::get<BrightnessContrast>(
        read_ok<Adjustment>(R"({"BrightnessContrast": {"brightness": 1000, "contrast": 0, "legacy": false}})"));
    EXPECT_EQ(bc.brightness, 1000.0f);
}

TEST(AdjustmentJson, NonFiniteNumbersWriteAndReadBack) {
    Curves curves;
    curves.master = {{0, 0}, {std::numeric_limits<float>::infinity(), 1}};
    curves.per_channel[0] = {{std::numeric_limits<float>::quiet_NaN(), 0.5f}};
    const std::string text = records::write_text(Adjustment{curves});
    auto back = records::read_text<Adjustment>(text);
    ASSERT_TRUE(back) << text << ": " << back.error().message();
    const auto& c = std::get<Curves>(*back);
    EXPECT_EQ(c.master[1].input, std::numeric_limits<float>::max());
    EXPECT_EQ(c.per_channel[0][0].input, 0.0f);
    EXPECT_EQ(c.per_channel[0][0].output, 0.5f);
}

}  // namespace
}  // namespace lf::doc

namespace lf::doc {
namespace {

// The value-tree form command results use (document.inspect answers adjustment
// layers with it): same keys and omissions as the stored text.
TEST(AdjustmentJson, ValueTreeForm) {
    ChannelMixer mixer;
    mixer.cmyk = CmykMixerMatrix{};
    GradientMap map;
    map.stops = {{0.5f, {1, 0.25f, 0}}};
    map.ink_stops = {{0.25f, {0, 0, 0, 1}}};
    ColorLookup lookup{"Teal & Orange", SharedFloats{0.5f, 1}, 33, true, false};
    Curves curves;
    curves.per_channel[1] = {};
    struct Case {
        Adjustment value;
        std::string_view json;
    };
    const Case cases[] = {
        {Invert{}, R"("Invert")"},
        {Posterize{4}, R"({"Posterize": {"levels": 4}})"},
        {ChannelMixer{}, R"({"ChannelMixer": {"matrix": [[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0],
                               [0.0, 0.0, 1.0, 0.0]], "monochrome": false}})"},
        {mixer, R"({"ChannelMixer": {"matrix": [[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0]],
                    "monochrome": false, "cmyk": [[0.0, 0.0, 0.0, 0.0, 0.0], [0.0, 0.0, 0.0, 0.0, 0.0],
                    [0.0, 0.0, 0.0, 0.0, 0.0], [0.0, 0.0, 0.0, 0.0, 0.0]]}})"},
        {map, R"({"GradientMap": {"stops": [[0.5, [1.0, 0.25, 0.0]]], "reverse": false, "dither": false,
                  "ink_stops": [[0.25, [0.0, 0.0, 0.0, 1.0]]]}})"},
        {GradientMap{}, R"({"GradientMap": {"stops": [[0.0, [0.0, 0.0, 0.0]], [1.0, [1.0, 1.0, 1.0]]],
                           "reverse": false, "dither": false}})"},
        {lookup, R"({"ColorLookup": {"name": "Teal & Orange", "lut": [0.5, 1.0], "size": 33, "tetrahedral": true,
                     "dither": false}})"},
        {ColorLookup{}, R"({"ColorLookup": {"name": "", "lut": null, "size": 0, "tetrahedral": false,
                            "dither": false}})"},
        {Unsupported{"abcd", SharedBytes{0, 255}}, R"({"Unsupported": {"psd_key": "abcd", "raw": [0, 255]}})"},
        {curves, R"({"Curves": {"master": [{"input": 0.0, "output": 0.0}, {"input": 1.0, "output": 1.0}],
                    "per_channel": [[{"input": 0.0, "output": 0.0}, {"input": 1.0, "output": 1.0}], [],
                                    [{"input": 0.0, "output": 0.0}, {"input": 1.0, "output": 1.0}]],
                    "space": "Rgb", "black": [{"input": 0.0, "output": 0.0}, {"input": 1.0, "output": 1.0}]}})"},
        {Levels{}, R"({"Levels": {"master": {"in_black": 0.0, "in_white": 1.0, "gamma": 1.0, "out_black": 0.0,
                    "out_white": 1.0}, "per_channel": [
                    {"in_black": 0.0, "in_white": 1.0, "gamma": 1.0, "out_black": 0.0, "out_white": 1.0},
                    {"in_black": 0.0, "in_white": 1.0, "gamma": 1.0, "out_black": 0.0, "out_white": 1.0},
                    {"in_black": 0.0, "in_white": 1.0, "gamma": 1.0, "out_black": 0.0, "out_white": 1.0}],
                    "space": "Rgb",
                    "black": {"in_black": 0.0, "in_white": 1.0, "gamma": 1.0, "out_black": 0.0, "out_white": 1.0}}})"},
    };
    for (const auto& c : cases) EXPECT_EQ(records::to_value(c.value), nlohmann::json::parse(c.json)) << c.json;
    // Non-finite numbers stay null in command results.
    EXPECT_EQ(records::to_value(Adjustment{Threshold{std::numeric_limits<float>::quiet_NaN()}}),
              nlohmann::json::parse(R"({"Threshold": {"level": null}})"));
}

}  // namespace
}  // namespace lf::doc
