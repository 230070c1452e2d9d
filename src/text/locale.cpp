#include "text/locale.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include <unicode/utf8.h>

namespace lf::text {

namespace {

bool valid_utf8(std::string_view s) {
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(s.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(s.data(), i, n, c);
        if (c < 0) return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    const auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::string> locale_env_var(const char* name) {
    const char* raw = std::getenv(name);
    if (raw == nullptr) return std::nullopt;
    const std::string_view value(raw);
    if (!valid_utf8(value)) return std::nullopt;
    const auto t = trim(value);
    if (t.empty() || t == "C" || t == "POSIX" || t.starts_with("C.")) return std::nullopt;
    return std::string(t);
}

std::optional<std::string> detect_ui_locale(const EnvReader& read) {
    if (auto v = read("LUMENFORGE_LOCALE")) return v;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        if (auto v = read(name)) {
            const auto colon = v->find(':');
            if (colon != std::string::npos) v->resize(colon);
            return v;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ui_locale() {
    static std::once_flag once;
    static std::optional<std::string> value;
    std::call_once(once, [] { value = detect_ui_locale(); });
    return value;
}

CjkOrder cjk_fallback_order(std::optional<std::string_view> locale) {
    using G = CjkGroup;
    constexpr CjkOrder simplified{G::SimplifiedChinese, G::TraditionalChinese, G::Japanese, G::Korean};
    constexpr CjkOrder traditional{G::TraditionalChinese, G::SimplifiedChinese, G::Japanese, G::Korean};
    std::string s(locale.value_or(""));
    const auto cut = s.find_first_of("@.");
    if (cut != std::string::npos) s.resize(cut);
    for (auto& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '_') c = '-';
    }
    std::vector<std::string_view> parts;
    std::string_view rest(s);
    while (true) {
        const auto dash = rest.find('-');
        parts.push_back(rest.substr(0, dash));
        if (dash == std::string_view::npos) break;
        rest.remove_prefix(dash + 1);
    }
    const auto lang = parts.front();
    if (lang == "ja") return {G::Japanese, G::SimplifiedChinese, G::TraditionalChinese, G::Korean};
    if (lang == "ko") return {G::Korean, G::TraditionalChinese, G::SimplifiedChinese, G::Japanese};
    if (lang == "zh" || lang == "yue") {
        bool simp = false, trad = false;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const auto p = parts[i];
            if (p == "cn" || p == "sg" || p == "hans") simp = true;
            if (p == "tw" || p == "hk" || p == "mo" || p == "hant") trad = true;
        }
        if (simp) return simplified;
        if (trad) return traditional;
        return lang == "zh" ? simplified : traditional;
    }
    return simplified;
}

}  // namespace lf::text
