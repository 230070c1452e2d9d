#include "records/parse.h"

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

namespace lf::records {
namespace {

std::string error_of(std::string_view text) {
    auto r = parse_json(text);
    return r ? "ok" : r.error().message();
}

TEST(ParseJson, SyntaxErrorsCarryTheOffendingBytePosition) {
    struct Case {
        std::string_view text;
        std::string_view message;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"  ", "EOF while parsing a value at line 1 column 2"},
        {"\n\n  x", "expected value at line 3 column 3"},
        {"1 2", "trailing characters at line 1 column 3"},
        {"{} }", "trailing characters at line 1 column 4"},
        {"[1, 2,]", "trailing comma at line 1 column 7"},
        {"[1,\n2,\n]", "trailing comma at line 3 column 1"},
        {R"({"a": 1,})", "trailing comma at line 1 column 9"},
        {"[,1]", "expected value at line 1 column 2"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {R"({"a" 1})", "expected `:` at line 1 column 6"},
        {R"({"a": 1 "b": 2})", "expected `,` or `}` at line 1 column 9"},
        {R"({"a": })", "expected value at line 1 column 7"},
        {"{1: 2}", "key must be a string at line 1 column 2"},
        {R"({"a": 1, 2})", "key must be a string at line 1 column 10"},
        {"[", "EOF while parsing a list at line 1 column 1"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {R"({"a")", "EOF while parsing an object at line 1 column 4"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"nulx", "expected ident at line 1 column 4"},
        {"True", "expected value at line 1 column 1"},
        {"fals", "EOF while parsing a value at line 1 column 4"},
        {"01", "invalid number at line 1 column 2"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"-a", "invalid number at line 1 column 2"},
        {"+1", "expected value at line 1 column 1"},
        {".5", "expected value at line 1 column 1"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.e5", "invalid number at line 1 column 3"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"1e+x", "invalid number at line 1 column 4"},
        {"[1x]", "expected `,` or `]` at line 1 column 3"},
        {"1e400", "number out of range at line 1 column 5"},
        {"-1e400", "number out of range at line 1 column 6"},
        {R"("\x")", "invalid escape at line 1 column 3"},
        {R"("\u12G4")", "invalid escape at line 1 column 7"},
        {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
        {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
        {R"("\uD800x")", "unexpected end of hex escape at line 1 column 8"},
        {R"("\uD800\n")", "unexpected end of hex escape at line 1 column 9"},
        {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
        {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"a\xff\"", "invalid unicode code point at line 1 column 4"},
        {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
        {"\"\xc0\xaf\"", "invalid unicode code point at line 1 column 4"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.text;
}

TEST(ParseJson, NumberFormsAndObjectKeys) {
    const auto v = parse_json(
        R"({"u": 18446744073709551615, "i": -9223372036854775808, "big": 18446744073709551616,
            "small": -9223372036854775809, "f": 2.0, "e": 1e2, "z": -0, "tiny": 1e-400,
            "b": 1, "a": 2, "B": 3, "é": 4, "a": 5, "k\u0069nd": "x\uD83D\uDE00/"})");
    ASSERT_TRUE(v) << v.error().message();
    const auto& o = *v;
    EXPECT_TRUE(o["u"].is_number_unsigned());
    EXPECT_EQ(o["u"].get<std::uint64_t>(), UINT64_MAX);
    EXPECT_TRUE(o["i"].is_number_integer() && !o["i"].is_number_unsigned());
    EXPECT_EQ(o["i"].get<std::int64_t>(), INT64_MIN);
    EXPECT_TRUE(o["big"].is_number_float());
    EXPECT_TRUE(o["small"].is_number_float());
    EXPECT_TRUE(o["f"].is_number_float());
    EXPECT_TRUE(o["e"].is_number_float());
    EXPECT_TRUE(o["z"].is_number_float());
    EXPECT_TRUE(std::signbit(o["z"].get<double>()));
    EXPECT_EQ(o["tiny"].get<double>(), 0.0);
    EXPECT_EQ(o["a"].get<int>(), 5);  // a repeated key keeps its later value
    EXPECT_EQ(o["kind"].get<std::string>(), "x\xF0\x9F\x98\x80/");
    std::vector<std::string> keys;
    for (const auto& [k, _] : o.items()) keys.push_back(k);
    // Ascending byte order: upper case before lower case, UTF-8 last.
    const std::vector<std::string> expected{"B", "a", "b", "big", "e", "f", "i", "kind", "small", "tiny", "u", "z", "\xC3\xA9"};
    EXPECT_EQ(keys, expected);
}

TEST(ParseJson, AgreesWithNlohmannOnValidText) {
    const char* texts[] = {
        R"({"a": [1, -2, 3.5, 1e-7, 6.02e23, true, false, null, "s\"\\\/\b\f\n\r\t\u00e9"], "b": {"c": {}}, "d": []})",
        R"([0.1, 123456789012345678, -123456789012345678, 4.9e-324, 1.7976931348623157e308])",
        "  \"lone string\"\r\n",
    };
    for (const char* t : texts) {
        auto ours = parse_json(t);
        ASSERT_TRUE(ours) << t;
        EXPECT_EQ(*ours, nlohmann::json::parse(t)) << t;
    }
}

TEST(ParseJson, DeepNestingNeitherRecursesNorFails) {
    const std::size_t depth = 200000;
    std::string text(depth, '[');
    text.append(depth, ']');
    auto v = parse_json(text);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->is_array());
    text.pop_back();
    EXPECT_EQ(error_of(text), "EOF while parsing a list at line 1 column 399999");
}

}  // namespace
}  // namespace lf::records
