#include "text/engine_data.h"

#include <random>
#include <regex>

#include <gtest/gtest.h>

namespace lf::text {
namespace {

std::expected<EngineValue, std::string> parse(std::string_view s, std::size_t* end = nullptr) {
    EngineCursor c{{reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}, 0};
    auto r = tokenize_engine_data(c, 0);
    if (end) *end = c.pos;
    return r;
}

TEST(EngineData, Values) {
    using V = EngineValue;
    const auto is_int = [](const V& v, std::int64_t x) { return std::holds_alternative<std::int64_t>(v.v) && std::get<std::int64_t>(v.v) == x; };
    const auto is_float = [](const V& v) { return std::holds_alternative<double>(v.v); };
    EXPECT_TRUE(is_int(*parse("1"), 1));
    EXPECT_TRUE(is_int(*parse("-0"), 0));
    EXPECT_TRUE(is_int(*parse("+7"), 7));
    EXPECT_TRUE(is_float(*parse("1.0")));
    EXPECT_TRUE(is_float(*parse("1e0")));
    EXPECT_TRUE(is_float(*parse("99999999999999999999")));
    EXPECT_TRUE(std::isnan(std::get<double>(parse("nan")->v)));
    EXPECT_TRUE(std::isinf(std::get<double>(parse("-Infinity")->v)));
    EXPECT_EQ(std::get<double>(parse(".5")->v), 0.5);
    EXPECT_EQ(std::get<bool>(parse(" \n true")->v), true);
    // Strings: UTF-16 with the mark, bytes without, escapes, no nesting.
    EXPECT_EQ(parse(std::string("(\xfe\xff\0H\0i)", 8))->as_str(), "Hi");
    EXPECT_TRUE(std::holds_alternative<V::Bytes>(parse("(Hi)")->v));
    EXPECT_EQ(parse("(Hi)")->as_str(), "Hi");
    EXPECT_EQ(parse("(\xfe\xff)")->as_str(), "");
    EXPECT_EQ(parse("(a\\)b\\n()")->as_str(), "a)bn(");
    EXPECT_EQ(parse("(\xff)")->as_str(), std::nullopt);
    // Names end at "(" and "["; the rest is the next value.
    std::size_t end = 0;
    EXPECT_EQ(parse("/Font(x)", &end)->as_str(), "Font");
    EXPECT_EQ(end, 5u);
    // Repeated keys stay; get and insert use the first.
    auto d = *parse("<< /A 1 /A 2 /B [ 1 2.5 (x) ] >>");
    EXPECT_TRUE(is_int(*d.get("A"), 1));
    d.insert("A", V{std::int64_t{3}});
    d.insert("C", V{true});
    const auto& entries = std::get<V::Dict>(d.v).entries;
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(is_int(entries[0].second, 3));
    EXPECT_TRUE(is_int(entries[1].second, 2));
    EXPECT_EQ(entries[3].first, "C");
    const std::string_view path[] = {"X", "Y"};
    const auto nested = *parse("<</X <</Y /Z>> >>");
    EXPECT_EQ(engine_dict_get(nested, path)->as_str(), "Z");
    EXPECT_EQ(engine_dict_get(nested, std::span<const std::string_view>{}), &nested);
    const std::string_view bad_path[] = {"X", "Q"};
    EXPECT_EQ(engine_dict_get(nested, bad_path), nullptr);
    // 64 nested arrays read; 65 do not.
    EXPECT_TRUE(parse(std::string(64, '[') + "1" + std::string(64, ']')));
    EXPECT_EQ(parse(std::string(65, '[') + "1" + std::string(65, ']')).error(), "nesting too deep at byte 65");
}

TEST(EngineData, Errors) {
    struct Case {
        std::string input;
        std::string error;
    };
    const Case cases[] = {
        {"", "unexpected end at byte 0"},
        {"  \n", "unexpected end at byte 3"},
        {"(abc", "unterminated string at byte 4"},
        {"(ab\\", "unterminated string at byte 5"},
        {"<< /A 1", "unterminated dictionary at byte 7"},
        {"<< A 1 >>", "expected key at byte 3"},
        {"<< /A 1 > >>", "expected key at byte 8"},
        {"<< /A >>", "unexpected byte at byte 7"},
        {"[1 2", "unterminated array at byte 4"},
        {"1.2.3", "bad number at byte 5"},
        {"True", "bad number at byte 4"},
        {"abc", "bad token at byte 3"},
        {std::string("1\0" "2", 3), "bad token at byte 3"},
        {"1\x0c", "bad token at byte 2"},
        {">", "unexpected byte at byte 1"},
        {"\xff", "unexpected byte at byte 2"},
        {"<x", "unexpected byte at byte 1"},
    };
    for (const auto& c : cases) {
        const auto r = parse(c.input);
        ASSERT_FALSE(r) << c.input;
        EXPECT_EQ(r.error(), c.error) << c.input;
    }
    // NUL between values is white space.
    EXPECT_TRUE(parse(std::string("[\0" "1 \0]", 6)));
}

// Random bytes and mutated documents give a value or one of the Part's texts.
TEST(EngineData, FuzzedInputYieldsOnlyKnownErrors) {
    const std::regex known(
        "(nesting too deep|unexpected end|unterminated string|unterminated dictionary|expected key|unterminated "
        "array|unexpected byte|bad number|bad token) at byte [0-9]+");
    const std::string seed =
        "<< /EngineDict << /Editor << /Text (\xfe\xff\0H\0i) >> /ParagraphRun << /RunArray [ << /RunLength 3 >> ] >> "
        ">> /ResourceDict << /FontSet [ << /Name (\xfe\xff\0A) /Type 1 >> ] /Kerning -2.5e1 /Flag true >> >>";
    std::mt19937 rng(1234);
    for (int round = 0; round < 5000; ++round) {
        std::string s = seed;
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const auto pos = rng() % (s.size() + 1);
            switch (rng() % 3) {
                case 0: s.insert(s.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<char>(rng() % 256)); break;
                case 1: if (pos < s.size()) s.erase(pos, 1 + rng() % 8); break;
                default: if (pos < s.size()) s[pos] = "<>[]()/\\ \0e.-"[rng() % 13]; break;
            }
        }
        if (round % 10 == 0) s.resize(rng() % (s.size() + 1));
        const auto r = parse(s);
        if (!r) {
            EXPECT_TRUE(std::regex_match(r.error(), known)) << r.error();
        }
    }
}

TEST(EngineData, ValueEquality) {
    const auto v = [](std::string_view s) { return *parse(s); };
    EXPECT_TRUE(engine_values_equal(v("1"), v("1.00001")));
    EXPECT_FALSE(engine_values_equal(v("1"), v("1.001")));
    EXPECT_TRUE(engine_values_equal(v("100000"), v("100005")));
    EXPECT_FALSE(engine_values_equal(v("nan"), v("nan")));
    EXPECT_TRUE(engine_values_equal(v("<< /A 1 /B [1 2] >>"), v("<< /B [1.0 2] /A 1 >>")));
    EXPECT_FALSE(engine_values_equal(v("<< /A 1 >>"), v("<< /A 1 /B 2 >>")));
    EXPECT_FALSE(engine_values_equal(v("[1 2]"), v("[1]")));
    EXPECT_FALSE(engine_values_equal(v("/A"), v("(A)")));
    EXPECT_TRUE(engine_values_equal(v("(A)"), v("(A)")));
}

TEST(EngineData, Utf16) {
    const auto d = [](std::string s) {
        return decode_utf16be_text({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
    };
    EXPECT_EQ(d(std::string("\xfe\xff\0A", 4)), "A");
    EXPECT_EQ(d(std::string("\xfe\xff\0", 3)), "");
    EXPECT_EQ(d(std::string("\xfe\xff\xd8\x3d\xde\x00\0B\0", 9)), "\xf0\x9f\x98\x80" "B");
    // An unpaired high surrogate: U+FFFD, and the next unit is read again.
    EXPECT_EQ(d(std::string("\xfe\xff\xd8\x3d\0A", 6)), "\xef\xbf\xbd" "A");
    EXPECT_EQ(d(std::string("\xfe\xff\xdc\x00", 4)), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace lf::text
