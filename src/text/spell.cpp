#include "text/spell.h"

#include <algorithm>
#include <mutex>
#include <tuple>

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <zlib.h>

#include "text/words.h"

namespace lf::text {

namespace {

std::vector<char32_t> chars_of(std::string_view s) {
    std::vector<char32_t> out;
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(s.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(s.data(), i, n, c);
        out.push_back(c < 0 ? 0xFFFD : static_cast<char32_t>(c));
    }
    return out;
}

std::string lower(std::string_view s) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size()))).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}
std::string upper(std::string_view s) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size()))).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

bool is_letter(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}
bool is_digit(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return c >= 0xB2 && u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}
bool is_upper(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    return c >= 0xC0 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}
bool has_upper(std::string_view s) {
    for (char32_t c : chars_of(s))
        if (is_upper(c)) return true;
    return false;
}

std::string_view trim(std::string_view s) {
    const auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

// Optimal string alignment distance, abandoned (max + 1) once a row exceeds max.
std::uint32_t osa(const std::vector<char32_t>& q, const std::vector<char32_t>& c, std::uint32_t max,
                  std::vector<std::uint32_t>& r0, std::vector<std::uint32_t>& r1, std::vector<std::uint32_t>& r2) {
    const std::size_t n = c.size();
    r0.assign(n + 1, 0);
    r1.assign(n + 1, 0);
    r2.assign(n + 1, 0);
    for (std::size_t j = 0; j <= n; ++j) r1[j] = static_cast<std::uint32_t>(j);  // row 0
    for (std::size_t i = 1; i <= q.size(); ++i) {
        // r0: row i-2, r1: row i-1, r2: row i.
        r2[0] = static_cast<std::uint32_t>(i);
        std::uint32_t row_min = r2[0];
        for (std::size_t j = 1; j <= n; ++j) {
            std::uint32_t v = std::min({r1[j] + 1, r2[j - 1] + 1, r1[j - 1] + (q[i - 1] != c[j - 1] ? 1u : 0u)});
            if (i > 1 && j > 1 && q[i - 1] == c[j - 2] && q[i - 2] == c[j - 1]) v = std::min(v, r0[j - 2] + 1);
            r2[j] = v;
            row_min = std::min(row_min, v);
        }
        if (row_min > max) return max + 1;
        std::swap(r0, r1);
        std::swap(r1, r2);
    }
    return r1[n];
}

}  // namespace

SpellDictionary SpellDictionary::build(std::string_view list) {
    SpellDictionary d;
    std::uint8_t current = 50;
    std::vector<std::string> order;  // lower-case forms in first-seen order
    while (!list.empty()) {
        const auto nl = list.find('\n');
        auto line = list.substr(0, nl);
        list.remove_prefix(nl == std::string_view::npos ? list.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(line);
        if (line.empty()) continue;
        if (line.front() == '#') {
            auto rest = line.substr(1);
            if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
            unsigned v = 0;
            bool ok = !rest.empty() && rest.size() <= 3;
            for (char ch : rest) {
                if (ch < '0' || ch > '9') ok = false;
                else v = v * 10 + static_cast<unsigned>(ch - '0');
            }
            if (ok && v <= 255) current = static_cast<std::uint8_t>(v);
            continue;
        }
        const std::string word(line);
        d.words[word] = current;
        const auto lw = lower(word);
        auto& list_of = d.by_lower[lw];
        if (list_of.empty()) order.push_back(lw);
        list_of.push_back(word);
    }
    for (const auto& lw : order) {
        DictEntry e;
        e.word = lw;
        e.chars = chars_of(lw);
        std::uint8_t cls = 255;
        bool any = false;
        for (const auto& sp : d.by_lower[lw]) {
            if (const auto it = d.words.find(sp); it != d.words.end()) {
                cls = std::min(cls, it->second);
                any = true;
            }
        }
        e.word_class = any ? cls : 50;
        const auto n = e.chars.size();
        if (d.buckets.size() < n + 1) d.buckets.resize(n + 1);
        d.buckets[n].push_back(std::move(e));
    }
    for (auto& b : d.buckets) std::sort(b.begin(), b.end(), [](const DictEntry& a, const DictEntry& b2) { return a.word < b2.word; });
    return d;
}

bool check_word(const SpellDictionary& dict, std::string_view word, const IgnoreSet& ignore) {
    std::string w = normalize_apostrophes(word);
    if (w.size() > 2 && w.ends_with("'s")) w.resize(w.size() - 2);
    std::string_view v(w);
    while (!v.empty() && v.front() == '\'') v.remove_prefix(1);
    while (!v.empty() && v.back() == '\'') v.remove_suffix(1);
    if (v.empty()) return true;
    const auto cs = chars_of(v);
    if (std::any_of(cs.begin(), cs.end(), is_digit)) return true;
    if (std::none_of(cs.begin(), cs.end(), is_letter)) return true;
    const std::string lw = lower(v);
    if (ignore.contains(lw)) return true;
    const std::string exact(v);
    if (dict.words.contains(exact)) return true;
    const auto it = dict.by_lower.find(lw);
    if (it == dict.by_lower.end()) return false;
    const auto& spellings = it->second;
    bool all_upper = true;
    for (char32_t c : cs)
        if (is_letter(c) && !is_upper(c)) all_upper = false;
    if (all_upper) return true;
    const bool title = is_upper(cs.front()) && std::none_of(cs.begin() + 1, cs.end(), is_upper);
    if (title) {
        for (const auto& sp : spellings) {
            if (!has_upper(sp)) return true;
            if (capitalize_first(sp) == exact) return true;
        }
    }
    return false;
}

std::vector<Misspelling> spell_check(const SpellDictionary& dict, std::string_view text, const IgnoreSet& ignore) {
    std::vector<Misspelling> out;
    for (const auto& [s, e] : split_words(text)) {
        const auto w = text.substr(s, e - s);
        if (!check_word(dict, w, ignore)) out.push_back({std::string(w), s, e});
    }
    return out;
}

std::vector<std::string> suggest_corrections(const SpellDictionary& dict, std::string_view word, std::size_t limit) {
    std::vector<std::string> out;
    if (limit == 0) return out;
    const std::string norm = normalize_apostrophes(word);
    const auto q = chars_of(lower(norm));
    const std::size_t R = q.size();
    const std::uint32_t N = R < 5 ? 1 : 2;
    const auto ncs = chars_of(norm);
    std::size_t letters = 0;
    bool all_upper = true;
    for (char32_t c : ncs) {
        if (is_letter(c)) {
            ++letters;
            if (!is_upper(c)) all_upper = false;
        }
    }
    all_upper = all_upper && letters > 1;
    const bool title = !ncs.empty() && is_upper(ncs.front());
    auto sorted_q = q;
    std::sort(sorted_q.begin(), sorted_q.end());
    struct Cand {
        std::uint32_t distance;
        bool not_anagram;
        std::uint8_t cls;
        const std::string* word;
    };
    std::vector<Cand> cands;
    std::vector<std::uint32_t> r0, r1, r2;
    const std::size_t lo = R > N ? R - N : 0;
    for (std::size_t L = lo; L <= R + N && L < dict.buckets.size(); ++L) {
        for (const auto& e : dict.buckets[L]) {
            const auto d = osa(q, e.chars, N, r0, r1, r2);
            if (d > N) continue;
            bool anagram = false;
            if (e.chars.size() == R) {
                auto s = e.chars;
                std::sort(s.begin(), s.end());
                anagram = s == sorted_q;
            }
            cands.push_back({d, !anagram, e.word_class, &e.word});
        }
    }
    std::sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) {
        return std::tie(a.distance, a.not_anagram, a.cls, *a.word) < std::tie(b.distance, b.not_anagram, b.cls, *b.word);
    });
    for (const auto& c : cands) {
        const auto it = dict.by_lower.find(*c.word);
        if (it != dict.by_lower.end()) {
            auto spellings = it->second;
            std::stable_sort(spellings.begin(), spellings.end(),
                             [](const std::string& a, const std::string& b) { return !has_upper(a) && has_upper(b); });
            for (const auto& sp : spellings) {
                std::string s = all_upper ? upper(sp) : title ? capitalize_first(sp) : sp;
                if (s == norm || std::find(out.begin(), out.end(), s) != out.end()) continue;
                out.push_back(std::move(s));
            }
        }
        if (out.size() >= limit) break;
    }
    if (out.size() > limit) out.resize(limit);
    return out;
}

std::string unpack_word_list(std::span<const std::uint8_t> gz) {
    std::string out;
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return out;
    zs.next_in = const_cast<Bytef*>(gz.data());
    zs.avail_in = static_cast<uInt>(gz.size());
    char buf[65536];
    while (true) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        const int r = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, sizeof buf - zs.avail_out);
        if (r == Z_STREAM_END || r != Z_OK) break;  // an error keeps what came before it
    }
    inflateEnd(&zs);
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(out.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(out.data(), i, n, c);
        if (c < 0) return {};
    }
    return out;
}

const SpellDictionary& builtin_word_list() {
    static std::once_flag once;
    static const SpellDictionary* dict = nullptr;
    std::call_once(once, [] { dict = new SpellDictionary(SpellDictionary::build(unpack_word_list(builtin_word_list_gz()))); });
    return *dict;
}

}  // namespace lf::text
