#include "format/content_fetcher.h"

#include <memory>
#include <new>
#include <optional>
#include <vector>

#include <tbb/parallel_for.h>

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

void ContentFetcher::prefetch_tiles(std::span<const std::pair<std::string, std::uint64_t>> tiles) {
    std::vector<const std::pair<std::string, std::uint64_t>*> todo;
    std::unordered_map<std::string_view, bool> seen;
    std::uint64_t total = expanded_total_;
    for (const auto& t : tiles) {
        if (!is_content_hash(t.first) || tile_cache_.contains(t.first) || prefetched_.contains(t.first)) continue;
        if (!seen.try_emplace(t.first, true).second) continue;
        if (t.second > max_expanded_bytes_ - std::min(total, max_expanded_bytes_)) break;
        total += t.second;
        todo.push_back(&t);
    }
    if (todo.size() < 2) return;
    std::vector<std::optional<std::expected<Bytes, FormatError>>> results(todo.size());
    try {
        tbb::parallel_for(std::size_t{0}, todo.size(), [&](std::size_t i) {
            try {
                results[i] = decode_tile(todo[i]->first, todo[i]->second);
            } catch (const std::bad_alloc&) {
                results[i] = std::unexpected(budget_error());
            }
        });
    } catch (const std::bad_alloc&) {
        return;
    }
    for (std::size_t i = 0; i < todo.size(); ++i)
        if (results[i]) prefetched_.emplace(todo[i]->first, Prefetched{todo[i]->second, std::move(*results[i])});
}

std::expected<Bytes, FormatError> ContentFetcher::take_tile(std::string_view hash, std::uint64_t expected_size) {
    if (!is_content_hash(hash)) {
        return std::unexpected(FormatError::corrupt(fmt::format("invalid tile hash `{}`", hash)));
    }
    if (auto charged = charge_expanded_bytes(expected_size); !charged) return std::unexpected(charged.error());
    try {
        const std::string key(hash);
        if (auto it = tile_cache_.find(key); it != tile_cache_.end()) {
            if (it->second->size() != expected_size) return std::unexpected(FormatError::corrupt(
                fmt::format("{}: expected {} bytes, got {}", tile_entry_name(hash), expected_size,
                            it->second->size() > expected_size ? expected_size + 1 : it->second->size())));
            return Bytes(*it->second);
        }
        if (auto pre = prefetched_.find(key); pre != prefetched_.end()) {
            Prefetched taken = std::move(pre->second);
            prefetched_.erase(pre);
            if (taken.size == expected_size) return std::move(taken.result);
        }
        return decode_tile(key, expected_size);
    } catch (const std::bad_alloc&) {
        return std::unexpected(budget_error());
    }
}

std::expected<SharedBytes, FormatError> ContentFetcher::load_tile(const std::string& hash,
                                                                  std::uint64_t expected_size) const {
    auto raw = decode_tile(hash, expected_size);
    if (!raw) return std::unexpected(raw.error());
    return std::make_shared<const Bytes>(std::move(*raw));
}

std::expected<Bytes, FormatError> ContentFetcher::decode_tile(const std::string& hash, std::uint64_t expected_size) const {
    const std::string entry = tile_entry_name(hash);
    auto stored = source_.read_entry(entry, max_stored_tile_bytes(expected_size));
    if (!stored) return std::unexpected(stored.error());
    auto raw = decode_zstd_exact(*stored, expected_size, entry);
    if (!raw) return std::unexpected(raw.error());
    stored = Bytes{};
    if (content_hash_hex(*raw) != hash) {
        return std::unexpected(FormatError::corrupt(fmt::format("{}: content does not match its hash", entry)));
    }
    return std::move(*raw);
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
