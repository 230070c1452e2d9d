#pragma once
// The zip container of a bundle file, on bytes held in memory.
//
// The reader opens an archive through its central directory and reads single
// entries (stored or raw deflate) with a size cap, checking the declared size
// and the CRC-32. The writer stores every entry uncompressed with fixed header
// values, so the same entries in the same order always give the same bytes; it
// writes no ZIP64 records, so an archive holds at most 65535 entries, each
// below 4 GiB.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "format/bytes.h"
#include "format/entry_source.h"
#include "format/format_error.h"

namespace lf::format {

struct ZipEntry {
    std::string name;  // UTF-8, invalid sequences replaced by U+FFFD
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint64_t data_offset = 0;  // first data byte, past the local header
    std::uint32_t crc32 = 0;
    std::uint16_t method = 0;  // 0 stored, 8 deflate; others are refused on reading
    bool operator==(const ZipEntry&) const = default;
};

// An opened archive. It views the bytes it was opened on without owning them:
// the caller keeps them alive while the archive is used.
class ZipArchive final : public EntrySource {
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

public:
    const std::vector<ZipEntry>& entries() const { return entries_; }
    ByteView bytes() const { return bytes_; }

    // The first entry named exactly `name` (central-directory order), read with
    // zip_entry_read; Corrupt "missing `{name}`" when there is none.
    std::expected<Bytes, FormatError> read_entry(std::string_view name, std::uint64_t max_bytes) const override;

private:
    friend std::expected<ZipArchive, FormatError> zip_open_archive(ByteView bytes);
    std::vector<ZipEntry> entries_;
    // Name -> position of the first entry of that name.
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_;
    ByteView bytes_;
};

// Reads the end record and the whole central directory and checks each local
// header; decompresses nothing.
std::expected<ZipArchive, FormatError> zip_open_archive(ByteView bytes);

// The uncompressed content of `entry`, refused when it is declared larger than
// `max_bytes`.
std::expected<Bytes, FormatError> zip_entry_read(const ZipArchive& archive, const ZipEntry& entry,
                                                 std::uint64_t max_bytes);

class ZipWriter {
public:
    ZipWriter() = default;
    std::uint16_t entry_count() const { return entry_count_; }

private:
    friend std::expected<void, FormatError> zip_write_entry(ZipWriter& writer, std::string_view name, ByteView data);
    friend std::expected<Bytes, FormatError> zip_finish_archive(ZipWriter&& writer);
    Bytes local_bytes_;
    Bytes central_bytes_;
    std::uint16_t entry_count_ = 0;
};

// Appends one stored entry. A refused entry leaves the writer unchanged.
std::expected<void, FormatError> zip_write_entry(ZipWriter& writer, std::string_view name, ByteView data);

// Joins the records and the end record into the archive. The writer is
// consumed (left empty) on success and on failure.
std::expected<Bytes, FormatError> zip_finish_archive(ZipWriter&& writer);

// CRC-32 of the zip format (ITU-T V.42, reflected 0xEDB88320).
std::uint32_t zip_crc32(ByteView data);

}  // namespace lf::format
