#pragma once
// JSON text to a value tree (nlohmann::json), with the reading rules of stored
// records:
//   - numbers: a non-negative integer literal that fits is an unsigned 64-bit
//     integer, a negative one a signed 64-bit integer; every literal with a
//     fraction or exponent, every integer outside both ranges and `-0` is a
//     double (`-0` being negative zero);
//   - objects hold each key once (a repeated key keeps its later value) and give
//     their keys in ascending byte order;
//   - no nesting limit of its own (the parser does not recurse, so deep input
//     cannot exhaust the stack); callers that need one check the raw text;
//   - syntax errors carry the line and column of the offending byte, with the
//     texts "EOF while parsing a value", "trailing comma", "expected `,` or `]`",
//     "key must be a string", "invalid escape", ... .

#include <expected>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "records/error.h"

namespace lf::records {

// Parses one value starting at the first non-whitespace byte; anything but
// whitespace after it fails with "trailing characters".
std::expected<nlohmann::json, RecordError> parse_json(std::string_view text);

}  // namespace lf::records
