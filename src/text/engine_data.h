#pragma once
// EngineData: the PDF-like text in which PSD type layers keep their text,
// styles and paragraph settings, read into a tree of values.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace lf::text {

struct EngineValue;
using EngineEntry = std::pair<std::string, EngineValue>;

struct EngineValue {
    struct Dict {
        std::vector<EngineEntry> entries;  // input order; repeated keys stay
    };
    struct Array {
        std::vector<EngineValue> items;
    };
    struct String {
        std::string text;
    };
    struct Name {
        std::string text;
    };
    struct Bytes {
        std::vector<std::uint8_t> bytes;
    };
    std::variant<Dict, Array, String, std::int64_t, double, bool, Name, Bytes> v;

    // The first entry with these key bytes, on a Dict; nothing otherwise.
    const EngineValue* get(std::string_view key) const;
    EngineValue* get(std::string_view key);
    // Replaces the first entry with the key in place, or appends one; no
    // effect on anything but a Dict.
    void insert(std::string_view key, EngineValue value);
    // String and Name text; Bytes when valid UTF-8.
    std::optional<std::string> as_str() const;
};

struct EngineCursor {
    std::span<const std::uint8_t> input;
    std::size_t pos = 0;
};

// One value at the cursor, the cursor left just after it. Errors are
// "<message> at byte <position>".
std::expected<EngineValue, std::string> tokenize_engine_data(EngineCursor& cursor, std::uint32_t depth = 0);

// Follows a key path through nested dictionaries; an empty path gives `value`.
const EngineValue* engine_dict_get(const EngineValue& value, std::span<const std::string_view> keys);

// Numbers compare as doubles within 1e-4 x max(1, magnitude); containers
// member by member (dictionaries by key, in any order); the rest exactly.
bool engine_values_equal(const EngineValue& a, const EngineValue& b);

// Bytes that start with FE FF: the rest read as UTF-16 big-endian (odd last
// byte ignored, unpaired surrogates as U+FFFD); under 4 bytes in all: "".
std::string decode_utf16be_text(std::span<const std::uint8_t> bytes);

}  // namespace lf::text
