#pragma once
// Turns the content hashes of a manifest into bytes during one load: reads the
// zstd entry from the bundle, decodes it to its exact or bounded size, checks
// it against its hash and charges the uncompressed bytes to the load's budget.
//
// Every reference is charged (a tile before it is read), but identical
// content is decoded once per load: later fetches of the same hash share the
// first buffer. A load therefore holds each distinct tile and blob once in
// memory, however often the manifest names it; callers should keep the shared
// buffer (or share one tile per hash) rather than copy it. Running out of
// memory while fetching is the budget's LimitExceeded error.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <string_view>
#include <unordered_map>

#include "format/bundle_layout.h"
#include "format/bytes.h"
#include "format/entry_source.h"
#include "format/format_error.h"

namespace lf::format {

class ContentFetcher {
public:
    // `source` must outlive the fetcher.
    ContentFetcher(const EntrySource& source, const LoadOptions& options);

    // The tile of that hash, exactly `expected_size` bytes (65,536 pixels times
    // the surface's bytes per pixel).
    std::expected<SharedBytes, FormatError> fetch_tile(std::string_view hash, std::uint64_t expected_size);

    // Reads, decodes and verifies the listed tiles (hash, expected size) on
    // several threads ahead of their fetch_tile calls, which then take the
    // result (bytes or error) in their own order, so errors and the budget
    // stay those of fetching one by one. Tiles already fetched, and any that
    // would take the decoded total past the budget, are left to fetch_tile.
    void prefetch_tiles(std::span<const std::pair<std::string, std::uint64_t>> tiles);
    // As fetch_tile, for callers that share one block per hash themselves:
    // the bytes are handed over and not kept by the fetcher, so each call
    // for the same hash reads and verifies the entry again.
    std::expected<Bytes, FormatError> take_tile(std::string_view hash, std::uint64_t expected_size);
    // The blob of that hash, at most max_blob_bytes.
    std::expected<SharedBytes, FormatError> fetch_blob(std::string_view hash);

    // Adds `bytes` to the uncompressed total; LimitExceeded
    // "bundle expands beyond {max_expanded_bytes} bytes" once the total passes
    // the budget (an equal total passes). The total never goes down.
    std::expected<void, FormatError> charge_expanded_bytes(std::uint64_t bytes);

    std::uint64_t expanded_total() const { return expanded_total_; }
    std::uint64_t max_blob_bytes() const { return max_blob_bytes_; }
    std::uint64_t max_expanded_bytes() const { return max_expanded_bytes_; }

private:
    std::expected<SharedBytes, FormatError> load_tile(const std::string& hash, std::uint64_t expected_size) const;
    std::expected<Bytes, FormatError> decode_tile(const std::string& hash, std::uint64_t expected_size) const;
    struct Prefetched {
        std::uint64_t size = 0;
        std::expected<Bytes, FormatError> result;
    };
    std::expected<SharedBytes, FormatError> load_blob(const std::string& hash);
    FormatError budget_error() const;

    const EntrySource& source_;
    std::unordered_map<std::string, SharedBytes> blob_cache_;
    std::unordered_map<std::string, SharedBytes> tile_cache_;
    std::unordered_map<std::string, Prefetched> prefetched_;
    std::uint64_t expanded_total_ = 0;
    std::uint64_t max_blob_bytes_;
    std::uint64_t max_expanded_bytes_;
};

}  // namespace lf::format
