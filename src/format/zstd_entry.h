#pragma once
// zstd frames of tile and blob entries.
//
// Written frames use the fastest level with a content checksum and record
// neither the content size nor a dictionary id, so each starts 28 B5 2F FD 04
// and the same input always gives the same frame. Reading accepts any
// conforming frame whose window is at most 100 MiB. Decoder failures are
// Corrupt "{entry}: zstd: {decoder message}". When memory runs out these
// functions throw std::bad_alloc, which the content fetcher turns into its
// limit error.

#include <cstdint>
#include <expected>
#include <string_view>

#include "format/bytes.h"
#include "format/format_error.h"

namespace lf::format {

inline constexpr std::uint64_t kMaxZstdWindow = 100ull << 20;

// One zstd frame of `raw`. Cannot fail except by running out of memory.
Bytes compress_entry(ByteView raw);

// Exactly `expected_size` bytes, decoded straight into a buffer of that size
// (no window buffer is allocated); anything else is Corrupt
// "{entry}: expected {} bytes, got {}", where got is at most expected + 1.
std::expected<Bytes, FormatError> decode_zstd_exact(ByteView compressed, std::uint64_t expected_size,
                                                    std::string_view entry_name);

// The decoded bytes, growing the buffer as needed but stopping after
// `max_bytes` + 1 bytes: a result longer than `max_bytes` means the content is
// too large; the caller names the limit.
std::expected<Bytes, FormatError> decode_zstd_bounded(ByteView compressed, std::uint64_t max_bytes,
                                                      std::string_view entry_name);

}  // namespace lf::format
