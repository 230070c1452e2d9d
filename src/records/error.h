#pragma once
// The one error type of JSON text parsing and record reading.
//
// Record-reading errors carry no position; syntax errors of the text (and
// nothing else) carry the line and column of the offending byte, shown as
// "{text} at line {} column {}".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lf::records {

struct TextPosition {
    std::size_t line = 1;    // counted from 1
    std::size_t column = 0;  // bytes of that line up to and including the offending byte
    bool operator==(const TextPosition&) const = default;
};

struct RecordError {
    enum class Kind : std::uint8_t {
        Syntax,          // the text is not JSON ("trailing comma", "EOF while parsing a value", ...)
        InvalidType,     // "invalid type: {found}, expected {}"
        InvalidValue,    // "invalid value: {found}, expected {}"
        MissingField,    // "missing field `{}`"
        DuplicateField,  // "duplicate field `{}`"
        InvalidLength,   // "invalid length {}, expected {}"
        UnknownVariant,  // "unknown variant `{}`, expected {}"
        Custom,          // a record's own text
    };
    Kind kind = Kind::Custom;
    std::string text;                       // the message without position
    std::optional<TextPosition> position;   // syntax errors only

    std::string message() const;
    bool operator==(const RecordError&) const = default;

    static RecordError invalid_type(std::string_view found, std::string_view expected);
    static RecordError invalid_value(std::string_view found, std::string_view expected);
    static RecordError missing_field(std::string_view key);
    static RecordError duplicate_field(std::string_view key);
    static RecordError invalid_length(std::size_t n, std::string_view expected);
    // `names` in declaration order: "`A`", "`A` or `B`", "one of `A`, `B`, `C`".
    static RecordError unknown_variant(std::string_view name, std::span<const std::string_view> names);
    static RecordError custom(std::string text);
};

// The expected part listing variant names, as in unknown-variant errors.
std::string expected_names(std::span<const std::string_view> names);

// Found-value texts of the invalid-type and invalid-value errors.
std::string found_integer(std::int64_t v);
std::string found_integer(std::uint64_t v);
std::string found_float(double v);          // floating point `1.0`
std::string found_string(std::string_view s);  // string "a\tb"

}  // namespace lf::records
