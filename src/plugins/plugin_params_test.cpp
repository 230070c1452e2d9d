#include "plugins/plugin_params.h"

#include <gtest/gtest.h>

namespace lf::plugins {
namespace {

using Json = nlohmann::json;

ParamList sample() {
    return {{"radius", NumberParam{0, 10, 20}},
            {"passes", IntParam{-5, 5, 3}},
            {"invert", BoolParam{false}},
            {"edge", ChoiceParam{{"wrap", "clamp"}, std::nullopt}}};
}

TEST(PluginParams, DefaultsClampsAndRounding) {
    auto defaults = validate_plugin_params(sample(), Json());
    ASSERT_TRUE(defaults);
    EXPECT_EQ(*defaults, validate_plugin_params(sample(), Json::object()).value());
    EXPECT_EQ(*defaults, (Json{{"radius", 20.0}, {"passes", 3}, {"invert", false}, {"edge", "wrap"}}));
    struct Case {
        const char* name;
        Json value;
        Json want;
    } cases[] = {
        {"radius", 25, 10.0}, {"radius", -3, 0.0},      {"passes", 7.5, 5},   {"passes", -0.5, -1},
        {"passes", 2.5, 3},   {"passes", -2.5, -3},     {"passes", 1e300, 5}, {"passes", 2, 2},
        {"invert", true, true}, {"edge", "clamp", "clamp"},
    };
    for (const auto& c : cases) {
        auto r = validate_plugin_params(sample(), Json{{c.name, c.value}, {"unknown", 1}});
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ((*r)[c.name], c.want) << c.name << " " << c.value.dump();
        EXPECT_FALSE(r->contains("unknown"));
    }
}

TEST(PluginParams, RefusalTexts) {
    struct Case {
        Json given;
        const char* error;
    } cases[] = {
        {Json::array(), "plug-in parameters: plug-in parameters must be a JSON object"},
        {"x", "plug-in parameters: plug-in parameters must be a JSON object"},
        {Json{{"radius", "5"}}, "plug-in parameters: `radius` must be a number"},
        {Json{{"passes", true}}, "plug-in parameters: `passes` must be a number"},
        {Json{{"invert", 1}}, "plug-in parameters: `invert` must be true or false"},
        {Json{{"edge", 1}}, "plug-in parameters: `edge` must be a string"},
        {Json{{"edge", "mirror"}}, "plug-in parameters: `edge` must be one of wrap, clamp"},
    };
    for (const auto& c : cases) {
        auto r = validate_plugin_params(sample(), c.given);
        ASSERT_FALSE(r) << c.given.dump();
        EXPECT_EQ(r.error().message(), c.error);
    }
    EXPECT_FALSE(validate_plugin_params({}, Json(3)));
}

TEST(PluginParams, SchemaText) {
    ParamList p = {{"radius", NumberParam{0, 100, 2.5}},
                   {"passes", IntParam{-1000000, 1000000, 3}},
                   {"invert", BoolParam{false}},
                   {"edge", ChoiceParam{{"wrap", "clamp"}, "clamp"}},
                   {"tiny", NumberParam{-1.5, 1e21, 0.0000001}}};
    EXPECT_EQ(plugin_param_schema_text(p),
              "{\"radius\":0..100=2.5,\"passes\":int=3,\"invert\":bool=false,\"edge\":\"clamp|wrap\","
              "\"tiny\":-1.5..1000000000000000000000=0.0000001}");
    EXPECT_EQ(plugin_param_schema_text({}), "{}");
}

}  // namespace
}  // namespace lf::plugins
