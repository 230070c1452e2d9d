#include "text/spell.h"

#include <gtest/gtest.h>

#include "text/words.h"

namespace lf::text {
namespace {

const SpellDictionary& dict() { return builtin_word_list(); }

TEST(Spell, BuiltinListUnpacks) {
    const auto text = unpack_word_list(builtin_word_list_gz());
    EXPECT_GT(text.size(), 800000u);
    EXPECT_TRUE(text.starts_with("#10\n"));
    EXPECT_GT(dict().words.size(), 90000u);
    EXPECT_EQ(dict().words.at("the"), 10);
    // A damaged member keeps what was unpacked before the damage.
    auto gz = std::vector<std::uint8_t>(builtin_word_list_gz().begin(), builtin_word_list_gz().end());
    gz.resize(gz.size() / 2);
    const auto partial = unpack_word_list(gz);
    EXPECT_GT(partial.size(), 10000u);
    EXPECT_LT(partial.size(), text.size());
    EXPECT_TRUE(unpack_word_list({}).empty());
}

TEST(Spell, Words) {
    using R = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    EXPECT_EQ(split_words("don't stop"), (R{{0, 5}, {6, 10}}));
    EXPECT_EQ(split_words("'quoted' x2"), (R{{1, 7}, {9, 11}}));
    EXPECT_EQ(split_words("dogs' end"), (R{{0, 4}, {6, 9}}));
    EXPECT_EQ(split_words("caf\xc3\xa9--42"), (R{{0, 5}, {7, 9}}));
    EXPECT_EQ(normalize_apostrophes("aren\xe2\x80\x99t \xca\xbcx"), "aren't 'x");
    EXPECT_EQ(capitalize_first("\xc3\x9f" "a"), "SSa");
    EXPECT_EQ(capitalize_first("hello"), "Hello");
    EXPECT_EQ(capitalize_first(""), "");
}

TEST(Spell, CheckWords) {
    const IgnoreSet none;
    struct Case {
        const char* word;
        bool ok;
    };
    const Case cases[] = {
        {"aren\xe2\x80\x99t", true}, {"dog's", true}, {"'quoted'", true}, {"'s", true},
        {"42nd", true},             {"B2B", true},   {"3D", true},       {"---", true},
        {"Hello", true},            {"HELLO", true}, {"hELLO", false},   {"england", false},
        {"England", true},          {"ENGLAND", true}, {"recieve", false}, {"caf\xc3\xa9", true},
    };
    for (const auto& c : cases) EXPECT_EQ(check_word(dict(), c.word, none), c.ok) << c.word;
    EXPECT_TRUE(check_word(dict(), "Kivalo", IgnoreSet{"kivalo"}));
    EXPECT_EQ(spell_check(dict(), "Teh cat sat on teh mat.", none),
              (std::vector<Misspelling>{{"Teh", 0, 3}, {"teh", 15, 18}}));
}

TEST(Spell, Suggestions) {
    EXPECT_EQ(suggest_corrections(dict(), "teh", 1), std::vector<std::string>{"the"});
    EXPECT_EQ(suggest_corrections(dict(), "Teh", 1), std::vector<std::string>{"The"});
    EXPECT_EQ(suggest_corrections(dict(), "TEH", 1), std::vector<std::string>{"THE"});
    EXPECT_TRUE(suggest_corrections(dict(), "teh", 0).empty());
    const auto rec = suggest_corrections(dict(), "recieve", 5);
    ASSERT_FALSE(rec.empty());
    EXPECT_EQ(rec.front(), "receive");
    EXPECT_LE(rec.size(), 5u);
    for (const auto& s : suggest_corrections(dict(), "cat", 20)) EXPECT_NE(s, "cat");
    // A single capital is title case.
    for (const auto& s : suggest_corrections(dict(), "A", 5)) EXPECT_FALSE(s.empty());
    // Four letters: distance 1 only.
    for (const auto& s : suggest_corrections(dict(), "wrod", 50)) EXPECT_LE(std::abs(static_cast<int>(s.size()) - 4), 1) << s;
    // A small dictionary: classes order equal distances; anagrams first.
    const auto d = SpellDictionary::build("#40\nbat\n#10\ncar\n#20\nact\n");
    EXPECT_EQ(suggest_corrections(d, "cat", 5), (std::vector<std::string>{"act", "car", "bat"}));
}

}  // namespace
}  // namespace lf::text
