// Parameter readers, name tables and list helpers.

#include <gtest/gtest.h>

#include "engine/params.h"

namespace lf::engine {
namespace {

TEST(ParamReaders, NumbersFlagsObjectsAndArrays) {
    EXPECT_EQ(param_number_or_default("c", Json::object(), "k", 5, 0, 1).value(), 1.0f);
    EXPECT_EQ(param_number_or_default("c", Json{{"k", 3}}, "k", 5, 0, 10).value(), 3.0f);
    EXPECT_EQ(param_number_or_default("c", Json{{"k", "3"}}, "k", 5, 0, 10).error().message(),
              "invalid parameters for `c`: `k` must be a number");
    EXPECT_EQ(param_bool("c", Json{{"b", 1}}, "b", false).error().message(),
              "invalid parameters for `c`: `b` must be true or false");
    EXPECT_EQ(param_bool("c", Json{{"b", nullptr}}, "b", true).value(), true);
    EXPECT_EQ(param_object("c", Json{{"o", 2}}, "o").error().message(), "invalid parameters for `c`: `o` must be an object");
    EXPECT_FALSE(param_object("c", Json{{"o", nullptr}}, "o").value().has_value());
    EXPECT_EQ(param_number_array("c", Json{{"a", {1, 2, 3}}}, "a", 4).error().message(),
              "invalid parameters for `c`: `a` must be an array of 4 numbers");
    EXPECT_EQ(param_number_array("c", Json{{"a", {0, 0, 0, 2000000}}}, "a", 4).value(),
              (std::vector<float>{0, 0, 0, 1000000}));
}

TEST(ParamReaders, IdsAndCoordinates) {
    struct U32Case {
        Json value;
        bool ok;
    };
    for (const auto& c : {U32Case{0, true}, U32Case{4294967295ull, true}, U32Case{4294967296ull, false},
                          U32Case{-1, false}, U32Case{2.0, false}}) {
        EXPECT_EQ(param_u32("c", "layer", c.value).has_value(), c.ok) << c.value.dump();
    }
    EXPECT_EQ(param_u32("c", "layer", Json(-1)).error().message(),
              "invalid parameters for `c`: `layer` = -1 is not a valid id (0..=4294967295)");
    EXPECT_EQ(param_opt_i32("c", Json{{"x", 2147483647.6}}, "x").error().message(),
              "invalid parameters for `c`: `x` = 2147483648 is outside the 32-bit coordinate range");
    EXPECT_EQ(param_opt_i32("c", Json{{"x", -2147483648.4}}, "x").value(), -2147483648);
    EXPECT_EQ(param_opt_i32("c", Json{{"x", "1"}}, "x").value(), std::nullopt);
    EXPECT_EQ(margin_param(Json{{"margin", -2.5}}), -3);
    EXPECT_EQ(coordinate_param_i32("document.pixel", Json{{"x", 2147483648ll}}, "x").error().message(),
              "invalid parameters for `document.pixel`: x must fit in 32 bits");
    EXPECT_EQ(coordinate_param_i32("document.pixel", Json::object(), "y").value(), 0);
}

TEST(NameTables, BlendModesAndColours) {
    using color::BlendMode;
    struct Case {
        const char* name;
        std::optional<BlendMode> mode;
    };
    for (const auto& c : {Case{"multiply", BlendMode::Multiply}, Case{"Color-Burn", BlendMode::ColorBurn},
                          Case{"color_burn", BlendMode::ColorBurn}, Case{"COLORBURN", BlendMode::ColorBurn},
                          Case{"Linear Dodge (Add)", BlendMode::LinearDodge}, Case{"linear dodge", BlendMode::LinearDodge},
                          Case{"Pass-Through", BlendMode::PassThrough}, Case{"Hue ", BlendMode::Hue},
                          Case{"add", std::nullopt}, Case{"", std::nullopt}, Case{"normal mode", std::nullopt},
                          Case{"screen2", std::nullopt}}) {
        EXPECT_EQ(parse_blend_mode(c.name), c.mode) << c.name;
    }
    EXPECT_EQ(parse_hex_rgba("#FF8000"), (std::array<float, 4>{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(parse_hex_rgba("##ff800080").value()[3], 128 / 255.0f);
    EXPECT_TRUE(parse_hex_rgba("ff8000"));
    EXPECT_EQ(parse_hex_rgba("+f0000").value()[0], 15 / 255.0f);
    for (const char* bad : {"#f80", "#ff8000ff00", "#gg0000", "#ff\xc3\xa9" "00"}) EXPECT_FALSE(parse_hex_rgba(bad)) << bad;
}

TEST(ParamReaders, Colours) {
    EXPECT_EQ(param_tint_color("c", Json::object(), {0.1f, 0.2f, 0.3f}).value(), (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(param_tint_color("c", Json{{"tintColor", "##ff000012"}}, {}).value(), (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(parse_color_value("c", "k", Json::array({2, -1, 0.5, "x"})).value(), (std::array<float, 3>{1, 0, 0.5f}));
    for (const Json& bad : {Json("#fff"), Json("#gg0000"), Json::array({1, "0", 0}), Json::array({1, 0}), Json(3)}) {
        EXPECT_EQ(parse_color_value("c", "k", bad).error().message(),
                  "invalid parameters for `c`: `k` must be \"#rrggbb\" or [r, g, b] in 0..1")
            << bad.dump();
    }
}

TEST(NameTables, OptionFamilies) {
    EXPECT_EQ(parse_align_edge("rightEdges"), 5);
    EXPECT_EQ(parse_web_format("WebP-Lossless"), 6);
    EXPECT_EQ(parse_web_format("tiff"), std::nullopt);
    EXPECT_EQ(proof_setup_from_name("workingMagentaPlate"), (ProofSetupChoice{1, 1}));
    EXPECT_EQ(proof_setup_from_name("WorkingCyanPlate"), std::nullopt);
    EXPECT_EQ(parse_merge_layout("collage"), 4);
    EXPECT_FALSE(parse_save_options(Json{{"pdfEditing", "no"}}).omit_editing_data);
    EXPECT_TRUE(parse_save_options(Json{{"pdfEditing", false}}).omit_editing_data);
    EXPECT_EQ(parse_save_options(Json{{"quality", "80"}}).quality, std::nullopt);
    EXPECT_EQ(parse_save_options(Json{{"quality", 80}, {"tiffLayers", true}}), (SaveOptions{80.0, true, false}));
}

TEST(Collectors, SkipItemsOfOtherKinds) {
    const Json items = Json::parse(R"([1, -2, 3.0, "4", null, 5])");
    EXPECT_EQ(collect_json_ids(items), (std::vector<std::uint64_t>{1, 5}));
    EXPECT_EQ(collect_json_numbers(items), (std::vector<double>{1, -2, 3, 5}));
    EXPECT_EQ(collect_json_strings(items), std::vector<std::string>{"4"});
    EXPECT_TRUE(collect_json_ids(Json::array()).empty());
}

}  // namespace
}  // namespace lf::engine
