#pragma once
// The user-interface locale of the text engine: read once per process from
// LUMENFORGE_LOCALE, then LC_ALL, LC_MESSAGES, LANG and LANGUAGE. It orders
// the CJK fallback fonts.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lf::text {

// One locale variable, trimmed; absent when unset, not UTF-8, empty, "C",
// "POSIX" or starting with "C.".
std::optional<std::string> locale_env_var(const char* name);

// The locale rule over a variable reader (the process environment by default):
// LUMENFORGE_LOCALE, then the first of LC_ALL, LC_MESSAGES, LANG, LANGUAGE
// cut before its first ':'.
using EnvReader = std::function<std::optional<std::string>(const char*)>;
std::optional<std::string> detect_ui_locale(const EnvReader& read = locale_env_var);

// The process's locale, detected on first use and kept for the whole run.
std::optional<std::string> ui_locale();

enum class CjkGroup : std::uint8_t { Japanese = 0, SimplifiedChinese = 1, TraditionalChinese = 2, Korean = 3 };
using CjkOrder = std::array<CjkGroup, 4>;

// The order in which CJK fallback families are tried for a locale name such as
// "zh_TW.UTF-8" or "ko-KR"; absent counts as the empty name.
CjkOrder cjk_fallback_order(std::optional<std::string_view> locale);

}  // namespace lf::text
