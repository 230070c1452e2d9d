#pragma once
// Names, limits and load options shared by every part of the bundle code.
//
// A bundle holds "manifest.json", optionally "thumb.png" and
// "composite/preview.png", and one zstd frame per distinct blob and tile, named
// "blobs/{hash}.zst" and "tiles/{hash}.zst" after the BLAKE3 hash of the
// uncompressed bytes (64 lower-case hexadecimal digits).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lf::format {

inline constexpr std::string_view kManifestEntry = "manifest.json";
inline constexpr std::string_view kThumbnailEntry = "thumb.png";
inline constexpr std::string_view kCompositeEntry = "composite/preview.png";

inline constexpr std::uint32_t kFormatVersion = 1;
inline constexpr std::string_view kGenerator = "lumenforge-format 1.1.2";

inline constexpr std::uint32_t kMaxJsonDepth = 367;
inline constexpr std::uint32_t kMaxGroupDepth = 100;
inline constexpr std::uint32_t kMaxCompressionWorkers = 32;
inline constexpr std::uint64_t kInitialReuseCheckBudget = 16'777'216;

struct LoadOptions {
    std::uint64_t max_manifest_bytes = 268'435'456;    // 256 MiB
    std::uint64_t max_blob_bytes = 1'073'741'824;      // 1 GiB, compressed and uncompressed
    std::uint64_t max_expanded_bytes = 17'179'869'184;  // 16 GiB of tiles and blobs per load
    bool keep_ids = true;
    // True for an id an open document already holds; a bundle whose kept ids
    // meet one (or repeat among themselves) is loaded with fresh ids.
    std::function<bool(std::uint64_t)> id_in_use;
};

// "tiles/{hash}.zst" and "blobs/{hash}.zst".
std::string tile_entry_name(std::string_view hash);
std::string blob_entry_name(std::string_view hash);

// The largest stored (compressed) size accepted for a tile entry whose raw
// size is `raw_size`: raw + raw / 8 + 4096.
constexpr std::uint64_t max_stored_tile_bytes(std::uint64_t raw_size) {
    return raw_size + raw_size / 8 + 4096;
}

}  // namespace lf::format
