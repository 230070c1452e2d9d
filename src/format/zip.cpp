#include "format/zip.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include <fmt/format.h>
#include <zlib.h>

#include "format/utf8.h"

namespace lf::format {

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint64_t kEndSize = 22;
constexpr std::uint64_t kCentralSize = 46;
constexpr std::uint64_t kLocalSize = 30;
constexpr std::uint64_t kMaxCommentLength = 65535;
constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;

constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kUtf8Flag = 0x0800;
constexpr std::uint16_t kDosDate = 0x0021;  // 1 January 1980

std::uint16_t rd16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t rd32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_bytes(Bytes& out, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

FormatError corrupt(std::string text) { return FormatError::corrupt(std::move(text)); }

// Raw deflate into `out`, stopping once `limit` bytes have been produced.
// Returns the decoder's message on failure.
std::expected<void, std::string> inflate_raw(ByteView input, std::uint64_t limit, Bytes& out) {
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return std::unexpected(std::string("out of memory"));
    struct End {
        z_stream* zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};

    const std::uint8_t* in = input.data();
    std::uint64_t in_left = input.size();
    std::uint8_t chunk[65536];
    for (;;) {
        if (zs.avail_in == 0 && in_left > 0) {
            const auto take = static_cast<uInt>(std::min<std::uint64_t>(in_left, UINT_MAX));
            zs.next_in = const_cast<Bytef*>(in);
            zs.avail_in = take;
            in += take;
            in_left -= take;
        }
        const std::uint64_t room = limit - out.size();
        const auto want = static_cast<uInt>(std::min<std::uint64_t>(room, sizeof chunk));
        zs.next_out = chunk;
        zs.avail_out = want;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = want - zs.avail_out;
        out.insert(out.end(), chunk, chunk + produced);
        if (rc == Z_STREAM_END) return {};
        if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) return std::unexpected(std::string("corrupt deflate stream"));
        if (rc == Z_MEM_ERROR) return std::unexpected(std::string("out of memory"));
        if (out.size() >= limit) return {};  // the caller sees the excess and refuses the size
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && in_left == 0) {
            return std::unexpected(std::string("incomplete deflate stream"));
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) return std::unexpected(std::string("corrupt deflate stream"));
    }
}

}  // namespace

std::uint32_t zip_crc32(ByteView data) {
    return static_cast<std::uint32_t>(crc32_z(0L, data.data(), data.size()));
}

std::expected<ZipArchive, FormatError> zip_open_archive(ByteView bytes) {
    const std::uint64_t len = bytes.size();
    const std::uint8_t* b = bytes.data();
    if (len < kEndSize) return std::unexpected(corrupt("not a zip archive (too short)"));

    // The end record nearest the end of the bytes, allowing for the longest comment.
    const std::uint64_t lowest = len > kEndSize + kMaxCommentLength ? len - kEndSize - kMaxCommentLength : 0;
    std::uint64_t end_pos = len - kEndSize;
    for (;;) {
        if (rd32(b + end_pos) == kEndSignature) break;
        if (end_pos == lowest) return std::unexpected(corrupt("zip end-of-central-directory not found"));
        --end_pos;
    }

    const std::uint16_t count = rd16(b + end_pos + 10);
    const std::uint64_t dir_size = rd32(b + end_pos + 12);
    const std::uint64_t dir_offset = rd32(b + end_pos + 16);
    const std::uint64_t dir_end = dir_offset + dir_size;
    if (dir_end > end_pos) return std::unexpected(corrupt("zip central directory out of range"));

    ZipArchive archive;
    archive.bytes_ = bytes;
    archive.entries_.reserve(std::min<std::uint64_t>(count, len / kCentralSize));

    std::uint64_t p = dir_offset;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (p + kCentralSize > dir_end) return std::unexpected(corrupt("truncated zip central directory entry"));
        const std::uint8_t* rec = b + p;
        if (rd32(rec) != kCentralSignature) return std::unexpected(corrupt("bad zip central directory entry"));
        const std::uint16_t flags = rd16(rec + 8);
        ZipEntry entry;
        entry.method = rd16(rec + 10);
        entry.crc32 = rd32(rec + 16);
        entry.compressed_size = rd32(rec + 20);
        entry.uncompressed_size = rd32(rec + 24);
        const std::uint64_t name_len = rd16(rec + 28);
        const std::uint64_t extra_len = rd16(rec + 30);
        const std::uint64_t comment_len = rd16(rec + 32);
        const std::uint64_t local = rd32(rec + 42);

        if (p + kCentralSize + name_len > dir_end) return std::unexpected(corrupt("zip entry name out of range"));
        entry.name = utf8_lossy(
            std::string_view(reinterpret_cast<const char*>(rec + kCentralSize), static_cast<std::size_t>(name_len)));
        if (flags & 1) return std::unexpected(FormatError::unsupported("encrypted zip entries"));
        const std::uint64_t next = p + kCentralSize + name_len + extra_len + comment_len;
        if (next > dir_end) return std::unexpected(corrupt("zip central directory entry out of range"));

        if (local + 4 > len) return std::unexpected(corrupt("truncated zip"));
        if (rd32(b + local) != kLocalSignature) return std::unexpected(corrupt("bad zip local header"));
        if (local + kLocalSize > len) return std::unexpected(corrupt("truncated zip"));
        const std::uint64_t local_name_len = rd16(b + local + 26);
        const std::uint64_t local_extra_len = rd16(b + local + 28);
        entry.data_offset = local + kLocalSize + local_name_len + local_extra_len;
        if (entry.data_offset + entry.compressed_size > len) {
            return std::unexpected(corrupt(fmt::format("zip entry `{}` out of range", entry.name)));
        }
        archive.index_.try_emplace(entry.name, archive.entries_.size());
        archive.entries_.push_back(std::move(entry));
        p = next;
    }
    return archive;
}

std::expected<Bytes, FormatError> zip_entry_read(const ZipArchive& archive, const ZipEntry& entry,
                                                 std::uint64_t max_bytes) {
    if (entry.uncompressed_size > max_bytes) {
        return std::unexpected(FormatError::limit_exceeded(
            fmt::format("zip entry `{}` is {} bytes (max {})", entry.name, entry.uncompressed_size, max_bytes)));
    }
    const ByteView input = archive.bytes().subspan(static_cast<std::size_t>(entry.data_offset),
                                                   static_cast<std::size_t>(entry.compressed_size));
    Bytes out;
    if (entry.method == 0) {
        // Two sizes that differ fail below anyway; do not copy such an entry first.
        if (entry.compressed_size != entry.uncompressed_size) {
            return std::unexpected(corrupt(fmt::format("zip entry `{}` has wrong size", entry.name)));
        }
        out.assign(input.begin(), input.end());
    } else if (entry.method == 8) {
        out.reserve(static_cast<std::size_t>(entry.uncompressed_size));
        // Any output past the declared size fails the size check below, so one
        // byte beyond it is all that needs producing.
        const std::uint64_t limit = std::min(max_bytes, entry.uncompressed_size) + 1;
        auto inflated = inflate_raw(input, limit, out);
        if (!inflated) {
            return std::unexpected(corrupt(fmt::format("zip entry `{}`: {}", entry.name, inflated.error())));
        }
    } else {
        return std::unexpected(
            FormatError::unsupported(fmt::format("zip compression method {} for `{}`", entry.method, entry.name)));
    }
    if (out.size() != entry.uncompressed_size || out.size() > max_bytes) {
        return std::unexpected(corrupt(fmt::format("zip entry `{}` has wrong size", entry.name)));
    }
    if (zip_crc32(out) != entry.crc32) {
        return std::unexpected(corrupt(fmt::format("zip entry `{}` failed its CRC check", entry.name)));
    }
    return out;
}

std::expected<Bytes, FormatError> ZipArchive::read_entry(std::string_view name, std::uint64_t max_bytes) const {
    if (auto it = index_.find(name); it != index_.end()) return zip_entry_read(*this, entries_[it->second], max_bytes);
    return std::unexpected(corrupt(fmt::format("missing `{}`", name)));
}

std::expected<void, FormatError> zip_write_entry(ZipWriter& writer, std::string_view name, ByteView data) {
    if (writer.entry_count_ == 65535) {
        return std::unexpected(FormatError::unsupported("more than 65535 zip entries (ZIP64 not supported)"));
    }
    if (data.size() >= k4GiB) return std::unexpected(FormatError::unsupported("zip entry over 4 GiB"));
    const std::uint64_t offset = writer.local_bytes_.size();
    if (offset >= k4GiB) return std::unexpected(FormatError::unsupported("zip over 4 GiB"));
    if (name.size() > 65535) return std::unexpected(FormatError::unsupported("zip entry name over 65535 bytes"));

    const std::uint32_t crc = zip_crc32(data);
    const auto size = static_cast<std::uint32_t>(data.size());
    const auto name_len = static_cast<std::uint16_t>(name.size());

    // Grow both buffers first, so a failed allocation leaves the writer as it was.
    Bytes& local = writer.local_bytes_;
    Bytes& central = writer.central_bytes_;
    const std::size_t local_need = local.size() + kLocalSize + name.size() + data.size();
    const std::size_t central_need = central.size() + kCentralSize + name.size();
    if (local.capacity() < local_need) local.reserve(std::max(local_need, local.capacity() * 2));
    if (central.capacity() < central_need) central.reserve(std::max(central_need, central.capacity() * 2));

    put32(local, kLocalSignature);
    put16(local, kVersion);
    put16(local, kUtf8Flag);
    put16(local, 0);  // stored
    put16(local, 0);  // time
    put16(local, kDosDate);
    put32(local, crc);
    put32(local, size);
    put32(local, size);
    put16(local, name_len);
    put16(local, 0);  // extra field
    put_bytes(local, name.data(), name.size());
    put_bytes(local, data.data(), data.size());

    put32(central, kCentralSignature);
    put16(central, kVersion);  // made by: host 0, version 2.0
    put16(central, kVersion);
    put16(central, kUtf8Flag);
    put16(central, 0);
    put16(central, 0);
    put16(central, kDosDate);
    put32(central, crc);
    put32(central, size);
    put32(central, size);
    put16(central, name_len);
    put16(central, 0);  // extra field
    put16(central, 0);  // comment
    put16(central, 0);  // disk number start
    put16(central, 0);  // internal attributes
    put32(central, 0);  // external attributes
    put32(central, static_cast<std::uint32_t>(offset));
    put_bytes(central, name.data(), name.size());

    ++writer.entry_count_;
    return {};
}

std::expected<Bytes, FormatError> zip_finish_archive(ZipWriter&& writer) {
    Bytes local = std::move(writer.local_bytes_);
    Bytes central = std::move(writer.central_bytes_);
    const std::uint16_t count = writer.entry_count_;
    writer = ZipWriter{};
    const std::uint64_t dir_offset = local.size();
    if (dir_offset >= k4GiB) return std::unexpected(FormatError::unsupported("zip over 4 GiB"));
    // The directory of at most 65535 records of at most 46 + 65535 bytes stays
    // below 4 GiB, so its size always fits the end record.
    const auto dir_size = static_cast<std::uint32_t>(central.size());
    local.reserve(local.size() + central.size() + kEndSize);
    local.insert(local.end(), central.begin(), central.end());
    central = Bytes{};
    put32(local, kEndSignature);
    put16(local, 0);
    put16(local, 0);
    put16(local, count);
    put16(local, count);
    put32(local, dir_size);
    put32(local, static_cast<std::uint32_t>(dir_offset));
    put16(local, 0);
    return local;
}

}  // namespace lf::format
