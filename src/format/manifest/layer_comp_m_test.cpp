// Layer comps as stored: defaults of a comp, recorded and unrecorded aspects
// of a layer state, and the appearance with its layer style.

#include <gtest/gtest.h>

#include "doc/blend_if_json.h"
#include "format/manifest/channel_m.h"
#include "format/manifest/layer_comp_m.h"
#include "format/manifest/manifest_test_util.h"

namespace lf::format::manifest {
namespace {

using namespace testing;

constexpr std::string_view kComp =
    R"({"id": 3, "name": "A", "apply_visibility": true, "apply_position": false, "apply_appearance": true)";

TEST(LayerCompM, DefaultsAndRefusals) {
    check_cases<LayerCompM>({
        {std::string(kComp) + "}", "ok"},
        {std::string(kComp) + R"(, "comment": null})", "invalid type: null, expected a string"},
        {std::string(kComp) + R"(, "states": {}})", "invalid type: map, expected a sequence"},
        {R"({"name": "A"})", "missing field `id`"},
        {R"({"id": 4294967296, "name": "A"})", "invalid value: integer `4294967296`, expected u32"},
        {R"([1, "A", "", true, true, true])", "ok"},
        {R"([1, "A", "", true, true])", "invalid length 5, expected struct LayerCompM with 7 elements"},
    });
    const auto comp = read_ok<LayerCompM>(std::string(kComp) + "}");
    EXPECT_EQ(comp.comment, "");
    EXPECT_TRUE(comp.states.empty());
    const std::string text = records::write_text(comp);
    EXPECT_NE(text.find("\"comment\": \"\","), std::string::npos) << text;
    EXPECT_NE(text.find("\"states\": []"), std::string::npos) << text;
}

TEST(LayerCompM, StatesRecordOnlyWhatWasRecorded) {
    check_cases<CompStateM>({
        {R"({"layer": 7})", "ok"},
        {R"([7])", "ok"},
        {R"([])", "invalid length 0, expected struct CompStateM with 4 elements"},
        {R"({"layer": -7})", "invalid value: integer `-7`, expected u64"},
        {R"({"layer": 7, "position": [1]})", "invalid length 1, expected a tuple of size 2"},
        {R"({"layer": 7, "position": [1, 2.5]})", "invalid type: floating point `2.5`, expected i32"},
        {R"({"layer": 7, "visible": 1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"layer": 7, "appearance": {"blend": "multiply", "opacity": 1, "fill_opacity": 1,
             "effects": {"enabled": true, "items": []}}})",
         "unknown variant `multiply`, expected one of `PassThrough`, `Normal`, `Dissolve`, `Darken`, `Multiply`, "
         "`ColorBurn`, `LinearBurn`, `DarkerColor`, `Lighten`, `Screen`, `ColorDodge`, `LinearDodge`, "
         "`LighterColor`, `Overlay`, `SoftLight`, `HardLight`, `VividLight`, `LinearLight`, `PinLight`, `HardMix`, "
         "`Difference`, `Exclusion`, `Subtract`, `Divide`, `Hue`, `Saturation`, `Color`, `Luminosity`"},
        {R"({"layer": 7, "appearance": {"blend": "Multiply", "opacity": 1, "fill_opacity": 1}})",
         "missing field `effects`"},
    });
    const auto bare = read_ok<CompStateM>(R"({"layer": 7})");
    EXPECT_EQ(bare, (CompStateM{7, std::nullopt, std::nullopt, std::nullopt}));
    const auto moved = read_ok<CompStateM>(R"({"layer": 7, "position": [-12, 40], "visible": false})");
    EXPECT_EQ(moved.position, (std::pair<std::int32_t, std::int32_t>{-12, 40}));
    EXPECT_EQ(moved.visible, false);
    const auto look = read_ok<CompStateM>(R"({"layer": 7, "appearance": {"blend": "Multiply", "opacity": 0.5,
        "fill_opacity": 1, "effects": {"enabled": false, "items": [], "psd_raw": null, "reference": [0, 0]}}})");
    ASSERT_TRUE(look.appearance);
    EXPECT_EQ(look.appearance->blend, color::BlendMode::Multiply);
    EXPECT_EQ(look.appearance->effects.reference, (std::pair<double, double>{0, 0}));

    // A comp that does not restore positions still keeps the recorded ones.
    LayerCompM comp{1, "c", "", true, false, true, {moved, look, bare}};
    const std::string text = records::write_text(comp);
    EXPECT_NE(text.find("\"visible\": null,\n      \"position\": null,\n      \"appearance\": null"),
              std::string::npos)
        << text;
    expect_round_trip(comp);
}

TEST(EffectsM, SwitchItemsPsdDataAndReferencePoint) {
    check_cases<EffectsM>({
        {R"({"enabled": false, "items": []})", "ok"},
        {R"({"items": []})", "missing field `enabled`"},
        {R"({"enabled": false, "items": [], "reference": [1.5]})", "invalid length 1, expected a tuple of size 2"},
        {R"({"enabled": false, "items": [], "reference": null})", "ok"},
        {R"([true, []])", "invalid length 2, expected struct EffectsM with 4 elements"},
        {R"([true, [], null])", "ok"},
        {R"({"enabled": "yes", "items": []})", "invalid type: string \"yes\", expected a boolean"},
        {R"({"enabled": true, "items": {}})", "invalid type: map, expected a sequence"},
        {R"({"enabled": true, "items": [], "psd_raw": 5})", "invalid type: integer `5`, expected a string"},
        {"null", "invalid type: null, expected struct EffectsM"},
    });
    const auto e = read_ok<EffectsM>(R"({"enabled": false, "items": []})");
    EXPECT_FALSE(e.psd_raw);
    EXPECT_FALSE(e.reference);
    EXPECT_EQ(records::write_text(e),
              "{\n  \"enabled\": false,\n  \"items\": [],\n  \"psd_raw\": null,\n  \"reference\": null\n}");
}

// Pairs, points and optional values of neighbouring records.
TEST(NeighbourFields, PairsAndOptionals) {
    using records::Source;
    const std::string gray =
        R"({"format": {"mode": "Grayscale", "sample": "U8", "alpha": false}, "default": "00", "tiles": []})";
    const std::string red = R"({"mode": "Rgb", "c": [1, 0, 0, 0], "alpha": 1})";
    const std::string channel = R"({"name": "S", "surface": )" + gray + R"(, "spot": )";
    EXPECT_EQ(outcome<ChannelM>(channel + "null}"), "ok");
    EXPECT_EQ(outcome<ChannelM>(channel + "[" + red + ", 0.5, 1]}"), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(outcome<ChannelM>(channel + "[" + red + ", 0.5, 1]}", Source::Buffered),
              "invalid length 3, expected 2 elements in sequence");
    EXPECT_EQ(outcome<ChannelM>(channel + "{}}"), "invalid type: map, expected a tuple of size 2");
    check_cases<CompStateM>({
        {R"({"layer": 1, "position": [10, -20]})", "ok"},
        {R"({"layer": 1, "position": [2147483648, 0]})", "invalid value: integer `2147483648`, expected i32"},
        {R"({"layer": 1, "position": [1.5, 0]})", "invalid type: floating point `1.5`, expected i32"},
    });
    check_cases<EffectsM>({
        {R"({"enabled": true, "items": [], "reference": [1, 2.5]})", "ok"},
        {R"({"enabled": true, "items": [], "reference": ["1", 2]})", "invalid type: string \"1\", expected f64"},
    });
    check_cases<CompAppearanceM>({
        {R"({"blend": "Normal", "fill_opacity": 1})", "missing field `opacity`"},
        {"3", "invalid type: integer `3`, expected struct CompAppearanceM"},
    });
    const std::string range = R"({"black": [0, 0], "white": [255, 255]})";
    const std::string three = R"({"ranges": [[)" + range + ", " + range + ", " + range + "]]}";
    EXPECT_EQ(outcome<doc::BlendIf>(three), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(outcome<doc::BlendIf>(three, Source::Buffered), "invalid length 3, expected 2 elements in sequence");
}

}  // namespace
}  // namespace lf::format::manifest
