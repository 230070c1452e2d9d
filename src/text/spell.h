#pragma once
// English spell checking against the built-in word list: misspelled words of
// a text with their byte ranges, single-word checks and ranked suggestions.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lf::text {

struct DictEntry {
    std::string word;             // lower-case form
    std::vector<char32_t> chars;  // its characters
    std::uint8_t word_class = 50;
};

struct SpellDictionary {
    std::unordered_map<std::string, std::uint8_t> words;
    std::unordered_map<std::string, std::vector<std::string>> by_lower;
    std::vector<std::vector<DictEntry>> buckets;  // by length in characters

    // One entry per line; "#<0..255>" lines set the class of the words after them.
    static SpellDictionary build(std::string_view word_list);
};

struct Misspelling {
    std::string word;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool operator==(const Misspelling&) const = default;
};

using IgnoreSet = std::unordered_set<std::string>;

std::vector<Misspelling> spell_check(const SpellDictionary& dict, std::string_view text, const IgnoreSet& ignore);
bool check_word(const SpellDictionary& dict, std::string_view word, const IgnoreSet& ignore);
std::vector<std::string> suggest_corrections(const SpellDictionary& dict, std::string_view word, std::size_t limit);

// The gzip-compressed list built into the program.
std::span<const std::uint8_t> builtin_word_list_gz();
// Its text, unpacked (what was read before a decompression error is kept;
// not UTF-8 gives ""); the dictionary of it, built on first use.
std::string unpack_word_list(std::span<const std::uint8_t> gz);
const SpellDictionary& builtin_word_list();

}  // namespace lf::text
