#pragma once
// What a save is given beside the document, and what a bundle writer keeps
// between writes of the same document.
//
// The tile-hash memo is keyed by tile serial (never by address): a serial is
// never reused, and the weak reference tells when the tile is gone so the
// entry can be purged. The compressed cache names exactly the last archive's
// entries, so a following write of an unchanged document compresses nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "raster/rgba8_image.h"
#include "format/bytes.h"
#include "raster/surface.h"

namespace lf::format {

// A preview is the compositor's own 8-bit RGBA image.
using PreviewImage = raster::Rgba8Image;

struct SaveOptions {
    std::optional<PreviewImage> thumbnail;
    std::optional<PreviewImage> composite;
};

struct TileMemoEntry {
    std::weak_ptr<const raster::Tile> tile;
    std::string hash;
};

struct BundleWriteState {
    // Tile serial -> the tile and the hash of its bytes.
    std::unordered_map<std::uint64_t, TileMemoEntry> tile_hash_memo;
    // Entry name -> zstd frame, for the entries of the last archive written.
    std::map<std::string, SharedBytes, std::less<>> compressed_cache;
    // Work counters of the last write: tiles whose bytes were hashed and
    // entries that were compressed.
    std::uint64_t tiles_hashed = 0;
    std::uint64_t entries_compressed = 0;
};

}  // namespace lf::format
