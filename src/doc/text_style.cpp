#include "doc/text_style.h"

#include <nlohmann/json.hpp>

#include "records/read.h"
#include "records/value.h"

namespace lf::doc {

namespace {

template <class T>
std::expected<T, StyleError> read_style(const nlohmann::json& v) {
    auto r = records::read_value<T>(v);
    if (!r) return std::unexpected(StyleError{r.error().message()});
    return std::move(*r);
}

template <class T>
nlohmann::json attributes(const T& style) {
    nlohmann::json v = records::to_value(style);
    if (!v.is_object()) return nlohmann::json::object();
    v.erase("style_sheet");
    return v;
}

template <class T>
std::expected<T, StyleError> apply(const T& base, const nlohmann::json& overrides) {
    nlohmann::json form = records::to_value(base);
    // Only objects carry attributes; anything else changes nothing.
    if (!overrides.is_object() || overrides.empty()) return read_style<T>(form);
    if (!form.is_object()) return std::unexpected(StyleError{"style is not an object"});
    auto& obj = form.get_ref<nlohmann::json::object_t&>();
    // Every key is checked before any is applied, in ascending order, so the
    // smallest unknown key is named and nothing is half applied.
    for (const auto& [key, value] : overrides.get_ref<const nlohmann::json::object_t&>()) {
        if (key == "style_sheet") continue;
        if (!obj.contains(key)) return std::unexpected(StyleError{"unknown style attribute " + key});
    }
    for (const auto& [key, value] : overrides.get_ref<const nlohmann::json::object_t&>()) {
        if (key == "style_sheet") continue;
        obj[key] = value;
    }
    return read_style<T>(form);
}

}  // namespace

nlohmann::json CharStyle::serialize() const { return records::to_value(*this); }
std::expected<CharStyle, StyleError> CharStyle::deserialize(const nlohmann::json& value) {
    return read_style<CharStyle>(value);
}

nlohmann::json ParagraphStyle::serialize() const { return records::to_value(*this); }
std::expected<ParagraphStyle, StyleError> ParagraphStyle::deserialize(const nlohmann::json& value) {
    return read_style<ParagraphStyle>(value);
}

nlohmann::json style_attributes(const CharStyle& style) { return attributes(style); }
nlohmann::json style_attributes(const ParagraphStyle& style) { return attributes(style); }

std::expected<CharStyle, StyleError> apply_style_overrides(const CharStyle& base, const nlohmann::json& overrides) {
    return apply(base, overrides);
}
std::expected<ParagraphStyle, StyleError> apply_style_overrides(const ParagraphStyle& base,
                                                                const nlohmann::json& overrides) {
    return apply(base, overrides);
}

}  // namespace lf::doc
