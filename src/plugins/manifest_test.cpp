#include "plugins/manifest.h"

#include <gtest/gtest.h>

namespace lf::plugins {
namespace {

std::expected<Manifest, PluginError> parse(const std::string& text) {
    return parse_plugin_manifest(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string with(const std::string& members) {
    return R"({"id":"my.tool-2_b","name":"Tool","kind":"filter")" + (members.empty() ? "" : "," + members) + "}";
}

TEST(Manifest, ReadsFieldsDefaultsAndParamsInTextOrder) {
    auto m = parse(with(R"("name2":1,"params":{"z":{"type":"int"},"a":{"max":10,"min":0,"default":20,"type":"number"},)"
                        R"("c":{"type":"choice","options":["a","b"],"default":null},"b":{"type":"bool","default":true}},"overlap":256,"area":"canvas")"));
    ASSERT_TRUE(m) << m.error().message();
    EXPECT_EQ(m->overlap, 256u);
    EXPECT_EQ(m->area, PluginArea::Canvas);
    ASSERT_EQ(m->params.size(), 4u);
    EXPECT_EQ(m->params[0].first, "z");
    auto i = std::get<IntParam>(m->params[0].second);
    EXPECT_EQ(i.min, -1000000);
    EXPECT_EQ(i.max, 1000000);
    EXPECT_EQ(std::get<NumberParam>(m->params[1].second).default_value, 20.0);
    EXPECT_FALSE(std::get<ChoiceParam>(m->params[2].second).default_value);
    EXPECT_TRUE(std::get<BoolParam>(m->params[3].second).default_value);

    auto spaced = parse(R"({"id":"a","name":"  Blur  ","kind":"filter","params":null})");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->name, "  Blur  ");
    EXPECT_TRUE(spaced->params.empty());
}

TEST(Manifest, RefusesWithTheFirstRuleBroken) {
    std::string params65 = "\"params\":{";
    for (int k = 0; k < 65; ++k) params65 += (k ? "," : "") + std::string("\"p") + std::to_string(k) + "\":{\"type\":\"bool\"}";
    params65 += "}";
    std::string two_byte_64, two_byte_65;
    for (int k = 0; k < 64; ++k) two_byte_64 += "\xC3\xA9";
    two_byte_65 = two_byte_64 + "\xC3\xA9";
    struct Case {
        std::string text;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {std::string(65537, ' '), "plug-in manifest: manifest is 65537 bytes (limit 65536)"},
        {"{\"id\":\"\xFF\"}", "plug-in manifest: manifest is not UTF-8"},
        {R"({"id":"my tool","name":"x","kind":"filter"})", "plug-in manifest: invalid id \"my tool\": use 1-64 characters from A-Z a-z 0-9 . _ -"},
        {"{\"id\":\"caf\xC3\xA9\",\"name\":\"x\",\"kind\":\"filter\"}", "plug-in manifest: invalid id \"caf\xC3\xA9\": use 1-64 characters from A-Z a-z 0-9 . _ -"},
        {R"({"id":"a","name":"   ","kind":"filter"})", "plug-in manifest: `name` must be 1-64 printable characters"},
        {R"({"id":"a","name":"a\tb","kind":"filter"})", "plug-in manifest: `name` must be 1-64 printable characters"},
        {"{\"id\":\"a\",\"name\":\"" + two_byte_64 + "\",\"kind\":\"filter\"}", nullptr},
        {"{\"id\":\"a\",\"name\":\"" + two_byte_65 + "\",\"kind\":\"filter\"}", "plug-in manifest: `name` must be 1-64 printable characters"},
        {with("\"version\":\"" + std::string(33, 'v') + "\""), "plug-in manifest: `version`, `description` or `author` is too long"},
        {with(R"("overlap":257)"), "plug-in manifest: `overlap` 257 exceeds 256"},
        {with(R"("params":{"_x":{"type":"bool"}})"), "plug-in manifest: invalid parameter name \"_x\""},
        {with(R"("params":{"layer":{"type":"bool"}})"), "plug-in manifest: invalid parameter name \"layer\""},
        {with(R"("params":{"Layer":{"type":"bool"},"ID":{"type":"bool"},"x_1":{"type":"bool"}})"), nullptr},
        {with(R"("params":{"a":{"type":"int","min":5,"max":1},"_b":{"type":"bool"}})"), "plug-in manifest: parameter `a`: bad range"},
        {with(R"("params":{"a":{"type":"choice","options":["a","b"],"default":"B"}})"), "plug-in manifest: parameter `a`: default is not one of the options"},
        {with(R"("params":{"a":{"type":"choice","options":["a|b"]}})"), "plug-in manifest: parameter `a`: choices must be 1-64 non-empty strings without | or \""},
        {with(R"("params":{"a":{"type":"choice","options":[""]}})"), "plug-in manifest: parameter `a`: choices must be 1-64 non-empty strings without | or \""},
        {with(params65), "plug-in manifest: manifest: too many parameters (limit 64)"},
    };
    for (const auto& c : cases) {
        auto m = parse(c.text);
        if (!c.error) {
            EXPECT_TRUE(m) << c.text.substr(0, 80) << ": " << m.error().message();
        } else {
            ASSERT_FALSE(m) << c.text.substr(0, 80);
            EXPECT_EQ(m.error().message(), c.error);
        }
    }
}

TEST(Manifest, ReaderErrorsCarryTheReadersMessage) {
    const char* cases[] = {
        "\xEF\xBB\xBF{\"id\":\"a\",\"name\":\"x\",\"kind\":\"filter\"}",  // byte order mark
        R"({"id":"a","name":"x","kind":"filter"} x)",
        R"({"id":"a","id":"b","name":"x","kind":"filter"})",
        R"({"name":"x","kind":"filter"})",
        R"({"id":"a","name":"x","kind":"effect"})",
        R"({"id":"a","name":"x","kind":"filter","overlap":-1})",
        R"({"id":"a","name":"x","kind":"filter","overlap":4294967296})",
        R"({"id":"a","name":"x","kind":"filter","params":[]})",
        R"({"id":"a","name":"x","kind":"filter","params":{"a":{"type":"int","default":2.0}}})",
        R"({"id":"a","name":"x","kind":"filter","params":{"a":{"type":"number","min":0,"max":1}}})",
        R"({"id":"a","name":"x","kind":"filter","params":{"a":{"min":0}}})",
    };
    for (const char* c : cases) {
        auto m = parse(c);
        ASSERT_FALSE(m) << c;
        EXPECT_EQ(m.error().message().rfind("plug-in manifest: manifest: ", 0), 0u) << m.error().message();
    }
    auto arr = parse(R"({"id":"a","name":"x","kind":"filter","params":[]})");
    EXPECT_NE(arr.error().message().find("an object of parameter specs"), std::string::npos);
}

}  // namespace
}  // namespace lf::plugins
