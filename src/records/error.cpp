#include "records/error.h"

#include <cmath>

#include <fmt/format.h>

#include "records/number_text.h"

namespace lf::records {

std::string RecordError::message() const {
    if (!position) return text;
    return fmt::format("{} at line {} column {}", text, position->line, position->column);
}

RecordError RecordError::invalid_type(std::string_view found, std::string_view expected) {
    return {Kind::InvalidType, fmt::format("invalid type: {}, expected {}", found, expected), {}};
}

RecordError RecordError::invalid_value(std::string_view found, std::string_view expected) {
    return {Kind::InvalidValue, fmt::format("invalid value: {}, expected {}", found, expected), {}};
}

RecordError RecordError::missing_field(std::string_view key) {
    return {Kind::MissingField, fmt::format("missing field `{}`", key), {}};
}

RecordError RecordError::duplicate_field(std::string_view key) {
    return {Kind::DuplicateField, fmt::format("duplicate field `{}`", key), {}};
}

RecordError RecordError::invalid_length(std::size_t n, std::string_view expected) {
    return {Kind::InvalidLength, fmt::format("invalid length {}, expected {}", n, expected), {}};
}

RecordError RecordError::unknown_variant(std::string_view name, std::span<const std::string_view> names) {
    return {Kind::UnknownVariant, fmt::format("unknown variant `{}`, expected {}", name, expected_names(names)), {}};
}

RecordError RecordError::custom(std::string text) { return {Kind::Custom, std::move(text), {}}; }

std::string expected_names(std::span<const std::string_view> names) {
    switch (names.size()) {
        case 0: return "no variants";
        case 1: return fmt::format("`{}`", names[0]);
        case 2: return fmt::format("`{}` or `{}`", names[0], names[1]);
        default: {
            std::string s = "one of ";
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (i) s += ", ";
                s += '`';
                s += names[i];
                s += '`';
            }
            return s;
        }
    }
}

std::string found_integer(std::int64_t v) { return fmt::format("integer `{}`", v); }
std::string found_integer(std::uint64_t v) { return fmt::format("integer `{}`", v); }

std::string found_float(double v) {
    if (std::isnan(v)) return "floating point `NaN`";
    if (std::isinf(v)) return v < 0 ? "floating point `-inf`" : "floating point `inf`";
    std::string s = "floating point `";
    append_f64(s, v);
    s += '`';
    return s;
}

std::string found_string(std::string_view str) {
    std::string s = "string \"";
    for (unsigned char c : str) {
        switch (c) {
            case '"': s += "\\\""; break;
            case '\\': s += "\\\\"; break;
            case '\n': s += "\\n"; break;
            case '\r': s += "\\r"; break;
            case '\t': s += "\\t"; break;
            case '\0': s += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f) s += fmt::format("\\u{{{:x}}}", c);
                else s += static_cast<char>(c);
        }
    }
    s += '"';
    return s;
}

}  // namespace lf::records
