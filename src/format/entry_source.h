#pragma once
// An opened bundle, whatever its form (zip archive or unpacked folder): the
// loader reads every entry through read_entry. A missing entry is Corrupt
// "missing `{name}`"; an entry larger than `max_bytes` is LimitExceeded.

#include <cstdint>
#include <expected>
#include <string_view>

#include "format/bytes.h"
#include "format/format_error.h"

namespace lf::format {

class EntrySource {
public:
    virtual ~EntrySource() = default;
    virtual std::expected<Bytes, FormatError> read_entry(std::string_view name, std::uint64_t max_bytes) const = 0;
};

}  // namespace lf::format
