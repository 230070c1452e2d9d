// The stored form of layer effects: the ten wrapped kinds, their shared parts
// and the reader's exact texts.

#include "doc/effects_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "doc/json_form_test_util.h"

namespace lf::doc {
namespace {

using test::check_buffered;
using test::check_cases;
using test::read_ok;

constexpr std::string_view kCommon = R"({"enabled": true, "blend": "Screen", "opacity": 0.75})";
constexpr std::string_view kColor = R"({"mode": "Rgb", "c": [1, 1, 0.5, 0], "alpha": 1})";

// Expands @C (common) and @K (colour) in a template text.
std::string fill_in(std::string_view text) {
    std::string s(text);
    for (std::size_t at; (at = s.find('@')) != std::string::npos;)
        s.replace(at, 2, s[at + 1] == 'C' ? kCommon : kColor);
    return s;
}

constexpr std::string_view kGlow =
    R"({"common": @C, "paint": {"Color": @K}, "technique": "Softer", "spread": 0, "size": 5,
        "contour": "Linear", "anti_alias": false, "range": 0.5, "jitter": 0, "noise": 0, "source": "Edge"})";

std::string glow_without(std::string_view key) {
    std::string s = fill_in(kGlow);
    const auto at = s.find("\"" + std::string(key) + "\"");
    const auto comma = s.find(',', at);
    s.erase(at, comma - at + 1);
    return s;
}

TEST(EffectsJson, ItemCases) {
    check_cases<Effect>({
        {"{\"OuterGlow\": " + fill_in(kGlow) + "}", "ok"},
        {R"("InnerGlow")", "invalid type: unit variant, expected newtype variant"},
        {R"({"InnerGlow": 5})", "invalid type: integer `5`, expected struct Glow"},
        {"{\"OuterGlow\": " + glow_without("jitter") + "}", "missing field `jitter`"},
        {R"({"Glow": {}})",
         "unknown variant `Glow`, expected one of `DropShadow`, `InnerShadow`, `OuterGlow`, `InnerGlow`, `Stroke`, "
         "`ColorOverlay`, `GradientOverlay`, `PatternOverlay`, `Satin`, `BevelEmboss`"},
        {fill_in(R"({"ColorOverlay": {"common": @C, "color": @K}})"), "ok"},
        {fill_in(R"({"ColorOverlay": {"common": @C}})"), "missing field `color`"},
        {fill_in(R"({"Stroke": {"common": @C, "size": 3, "position": "Inside", "paint": {"Colour": @K}}})"),
         "unknown variant `Colour`, expected one of `Color`, `Gradient`, `Pattern`"},
        {fill_in(R"({"Stroke": {"common": @C, "size": 3, "position": "inside", "paint": {"Color": @K}}})"),
         "unknown variant `inside`, expected one of `Outside`, `Inside`, `Center`"},
        {fill_in(R"({"Stroke": {"common": @C, "size": 3, "position": "Inside",
                                "paint": {"Pattern": {"name": "p", "id": "i", "scale": 1}}}})"), "ok"},
    });
    // Glow fields in any order; a missing paint is named before jitter.
    std::string no_paint_no_jitter = glow_without("jitter");
    const auto at = no_paint_no_jitter.find("\"paint\"");
    no_paint_no_jitter.erase(at, no_paint_no_jitter.find("\"technique\"") - at);
    check_cases<Glow>({
        {no_paint_no_jitter, "missing field `paint`"},
        {fill_in(R"({"source": "Center", "common": @C, "paint": {"Color": @K}, "technique": {"Precise": null},
                     "spread": 0, "size": 5, "contour": "Linear", "anti_alias": false, "range": 0.5, "jitter": 0,
                     "noise": 0})"), "ok"},
        {fill_in(R"(["C", {"Color": @K}, "Softer", 0, 5, "Linear", false, 0.5, 0, 0])"),
         "invalid type: string \"C\", expected struct FxCommon"},
        {fill_in(R"([@C, {"Color": @K}, "Softer", 0, 5, "Linear", false, 0.5, 0, 0])"),
         "invalid length 10, expected struct Glow with 11 elements"},
        {fill_in(R"({"common": @C, "paint": {"Color": @K}, "technique": "precise"})"),
         "unknown variant `precise`, expected `Softer` or `Precise`"},
        {fill_in(R"({"common": @C, "paint": {"Color": @K}, "technique": 1})"),
         "invalid type: integer `1`, expected string or map"},
        {fill_in(R"({"common": @C, "paint": {"Color": @K}, "technique": {}})"),
         "invalid value: map, expected map with a single key"},
    });
    const auto g = read_ok<Glow>(fill_in(R"([@C, {"Color": @K}, "Softer", 0, 5, "Linear", false, 0.5, 0, 0, "Edge"])"));
    EXPECT_EQ(g, read_ok<Glow>(fill_in(kGlow)));
}

TEST(EffectsJson, BevelPartsCases) {
    check_buffered<BevelTexture>({
        {R"({"name": "n", "id": "i", "scale": 1, "depth": -1, "invert": false, "link": true, "phase": [0, 0]})", "ok"},
        {R"(["n", "i", 1, 1, false, true])", "invalid length 6, expected struct BevelTexture with 7 elements"},
        {R"(["n", "i", 1, 1, false, true, [0, 0], 1])", "invalid length 8, expected 7 elements in sequence"},
        {R"({"name": "n", "id": "i", "scale": 1, "depth": 1, "invert": false, "link": true})",
         "missing field `phase`"},
        {R"({"name": "n", "id": "i", "scale": 1, "depth": 1, "invert": false, "link": true, "phase": [0]})",
         "invalid length 1, expected an array of length 2"},
        {R"(7)", "invalid type: integer `7`, expected struct BevelTexture"},
    });
    check_buffered<BevelContour>({
        {R"({"contour": "Linear", "range": 2, "anti_alias": true, "other": 1})", "ok"},
        {R"({"contour": "Linear", "anti_alias": true})", "missing field `range`"},
        {R"(["Linear", 0.5])", "invalid length 2, expected struct BevelContour with 3 elements"},
        {R"({"contour": {"Custom": {"name": "c"}}, "range": 1, "anti_alias": true})", "missing field `points`"},
        {R"({"contour": "Cone", "range": 1, "anti_alias": true})",
         "unknown variant `Cone`, expected `Linear` or `Custom`"},
    });
    EXPECT_EQ(read_ok<BevelContour>(R"({"contour": "Linear", "range": 2, "anti_alias": true, "other": 1})").range,
              2.0f);
}

TEST(EffectsJson, WrittenForm) {
    EXPECT_EQ(records::write_text(Contour{}), "\"Linear\"");
    EXPECT_EQ(records::write_text(Contour{CustomContour{"c", {}}}),
              "{\n  \"Custom\": {\n    \"name\": \"c\",\n    \"points\": []\n  }\n}");
    // "Inside" is index 1 as a stroke effect's position (0 as a shape stroke's align).
    for (auto [position, name] : {std::pair{StrokePosition::Outside, "Outside"}, {StrokePosition::Inside, "Inside"},
                                  {StrokePosition::Center, "Center"}}) {
        StrokeFx s;
        s.position = position;
        EXPECT_NE(records::write_text(s).find(std::string("\"position\": \"") + name + "\""), std::string::npos);
    }
    EXPECT_EQ(static_cast<int>(std::get<Stroke>(read_ok<Effect>(fill_in(
                  R"({"Stroke": {"common": @C, "size": 3, "position": "Inside", "paint": {"Color": @K}}})")))
                  .stroke.position),
              1);
    const std::string bevel = records::write_text(Bevel{});
    EXPECT_NE(bevel.find("\"contour\": null,\n  \"texture\": null\n}"), std::string::npos) << bevel;

    // Every kind written and read back, in both modes.
    Bevel full_bevel;
    full_bevel.contour = BevelContour{CustomContour{"k", {{0, 0}, {1, 1}}}, 0.25f, true};
    full_bevel.texture = BevelTexture{"t", "id", 2, -0.5f, true, false, {1, 2}};
    Glow gradient_glow;
    gradient_glow.paint = Gradient{};
    for (const Effect& e : {Effect{DropShadow{}}, Effect{InnerShadow{}}, Effect{OuterGlow{gradient_glow}},
                            Effect{InnerGlow{}}, Effect{Stroke{}}, Effect{ColorOverlay{}}, Effect{GradientOverlay{}},
                            Effect{PatternOverlay{}}, Effect{Satin{}}, Effect{BevelEmboss{full_bevel}}})
        test::expect_round_trip(e);
}

TEST(EffectsJson, NonFiniteShadowNoiseWritesAndReadsBack) {
    Shadow s;
    s.noise = std::numeric_limits<float>::quiet_NaN();
    s.size = std::numeric_limits<float>::infinity();
    auto back = records::read_text<Effect>(records::write_text(Effect{DropShadow{s}}));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(std::get<DropShadow>(*back).shadow.noise, 0.0f);
    EXPECT_EQ(std::get<DropShadow>(*back).shadow.size, std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace lf::doc
