#include "format/content_fetcher.h"

#include <memory>
#include <new>

#include <fmt/format.h>

#include "format/content_hash.h"
#include "format/zstd_entry.h"

namespace lf::format {

ContentFetcher::ContentFetcher(const EntrySource& source, const LoadOptions& options)
    : source_(source), max_blob_bytes_(options.max_blob_bytes), max_expanded_bytes_(options.max_expanded_bytes) {}

std::expected<void, FormatError> ContentFetcher::charge_expanded_bytes(std::uint64_t bytes) {
    const std::uint64_t total = expanded_total_ + bytes;
    expanded_total_ = total < expanded_total_ ? UINT64_MAX : total;
    if (expanded_total_ > max_expanded_bytes_) return std::unexpected(budget_error());
    return {};
}

FormatError ContentFetcher::budget_error() const {
    return FormatError::limit_exceeded(fmt::format("bundle expands beyond {} bytes", max_expanded_bytes_));
}

std::expected<SharedBytes, FormatError> ContentFetcher::fetch_tile(std::string_view hash,
                                                                   std::uint64_t expected_size) {
    if (!is_content_hash(hash)) {
        return std::unexpected(FormatError::corrupt(fmt::format("invalid tile hash `{}`", hash)));
    }
    if (auto charged = charge_expanded_bytes(expected_size); !charged) return std::unexpected(charged.error());
    try {
        std::string key(hash);
        if (auto it = tile_cache_.find(key); it != tile_cache_.end()) {
            // The bytes match the hash, so a reference expecting another size
            // would have decoded to the wrong size too.
            const std::uint64_t got = it->second->size();
            if (got != expected_size) {
                return std::unexpected(FormatError::corrupt(
                    fmt::format("{}: expected {} bytes, got {}", tile_entry_name(hash), expected_size,
                                got > expected_size ? expected_size + 1 : got)));
            }
            return it->second;
        }
        auto tile = load_tile(key, expected_size);
        if (tile) tile_cache_.emplace(std::move(key), *tile);
        return tile;
    } catch (const std::bad_alloc&) {
        return std::unexpected(budget_error());
    }
}

std::expected<SharedBytes, FormatError> ContentFetcher::load_tile(const std::string& hash,
                                                                  std::uint64_t expected_size) {
    const std::string entry = tile_entry_name(hash);
    auto stored = source_.read_entry(entry, max_stored_tile_bytes(expected_size));
    if (!stored) return std::unexpected(stored.error());
    auto raw = decode_zstd_exact(*stored, expected_size, entry);
    if (!raw) return std::unexpected(raw.error());
    stored = Bytes{};
    if (content_hash_hex(*raw) != hash) {
        return std::unexpected(FormatError::corrupt(fmt::format("{}: content does not match its hash", entry)));
    }
    return std::make_shared<const Bytes>(std::move(*raw));
}

std::expected<SharedBytes, FormatError> ContentFetcher::fetch_blob(std::string_view hash) {
    try {
        std::string key(hash);
        if (auto it = blob_cache_.find(key); it != blob_cache_.end()) return it->second;
        if (!is_content_hash(hash)) {
            return std::unexpected(FormatError::corrupt(fmt::format("invalid blob hash `{}`", hash)));
        }
        auto blob = load_blob(key);
        if (blob) blob_cache_.emplace(std::move(key), *blob);
        return blob;
    } catch (const std::bad_alloc&) {
        return std::unexpected(budget_error());
    }
}

std::expected<SharedBytes, FormatError> ContentFetcher::load_blob(const std::string& hash) {
    const std::string entry = blob_entry_name(hash);
    auto stored = source_.read_entry(entry, max_blob_bytes_);
    if (!stored) return std::unexpected(stored.error());
    auto raw = decode_zstd_bounded(*stored, max_blob_bytes_, entry);
    if (!raw) return std::unexpected(raw.error());
    stored = Bytes{};
    if (raw->size() > max_blob_bytes_) {
        return std::unexpected(FormatError::limit_exceeded(fmt::format("{} exceeds max_blob_bytes", entry)));
    }
    if (auto charged = charge_expanded_bytes(raw->size()); !charged) return std::unexpected(charged.error());
    if (content_hash_hex(*raw) != hash) {
        return std::unexpected(FormatError::corrupt(fmt::format("{}: content does not match its hash", entry)));
    }
    return std::make_shared<const Bytes>(std::move(*raw));
}

}  // namespace lf::format
