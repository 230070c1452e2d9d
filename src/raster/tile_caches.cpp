// Per-tile answers remembered across calls, keyed by tile serial: the bounds
// of the pixels that differ from a default pixel (revealed_bounds), and the
// content hash of a tile (digest). Entries hold weak references only, so they
// never keep a tile alive; dead entries are swept once a cache grows past
// 65,536 entries. A serial is never reused and is renewed by every write, so a
// live entry always describes the tile's current bytes.

#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/siphash.h"
#include "raster/surface.h"
#include "raster/tile_ops.h"

namespace lf::raster {

namespace {

constexpr std::size_t kSweepAbove = 65536;

template <class Map>
void sweep_dead(Map& map) {
    if (map.size() <= kSweepAbove) return;
    std::erase_if(map, [](const auto& kv) { return kv.second.tile.expired(); });
}

struct BoundsEntry {
    std::weak_ptr<const Tile> tile;
    std::vector<std::uint8_t> default_bytes;
    std::optional<detail::LocalBounds> bounds;
};

struct BoundsCache {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, BoundsEntry> entries;
};

BoundsCache& bounds_cache() {
    static BoundsCache cache;
    return cache;
}

struct HashEntry {
    std::weak_ptr<const Tile> tile;
    std::uint64_t hash;
};

struct HashCache {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, HashEntry> entries;
};

HashCache& hash_cache() {
    static HashCache cache;
    return cache;
}

}  // namespace

geom::Rect Surface::revealed_bounds() const {
    if (tiles.empty()) return {};
    // The default pixel as its normalised values written back in the sample
    // format: the bytes the cached bounds were computed against.
    std::vector<std::uint8_t> def(bytes_per_pixel(), 0);
    color::write_samples_f32(format, default_pixel_f32(), def);

    // Look every tile up under the lock; scan the misses outside it so that
    // concurrent callers over other tiles are not held up by a long scan.
    std::vector<std::optional<detail::LocalBounds>> bounds(tiles.size());
    std::vector<std::size_t> misses;
    {
        BoundsCache& cache = bounds_cache();
        std::lock_guard lock(cache.mutex);
        sweep_dead(cache.entries);
        std::size_t i = 0;
        for (const auto& [key, tile] : tiles) {
            const auto it = cache.entries.find(tile->serial);
            if (it != cache.entries.end() && it->second.default_bytes == def) bounds[i] = it->second.bounds;
            else misses.push_back(i);
            ++i;
        }
    }
    if (!misses.empty()) {
        const std::vector<std::uint8_t> def_row = detail::default_row(def);
        std::vector<const std::shared_ptr<const Tile>*> by_index;
        by_index.reserve(tiles.size());
        for (const auto& [key, tile] : tiles) by_index.push_back(&tile);
        for (std::size_t m : misses) bounds[m] = detail::scan_tile_bounds((*by_index[m])->bytes, def_row, def.size());
        BoundsCache& cache = bounds_cache();
        std::lock_guard lock(cache.mutex);
        for (std::size_t m : misses) {
            const auto& tile = *by_index[m];
            cache.entries.insert_or_assign(tile->serial, BoundsEntry{tile, def, bounds[m]});
        }
    }

    geom::Rect result{};
    bool any = false;
    std::size_t i = 0;
    for (const auto& [key, tile] : tiles) {
        if (const auto& b = bounds[i++]) {
            const geom::Rect r = detail::document_rect(key, *b);
            if (!any) {
                result = r;
                any = true;
            } else {
                result = {std::min(result.x0, r.x0), std::min(result.y0, r.y0), std::max(result.x1, r.x1),
                          std::max(result.y1, r.y1)};
            }
        }
    }
    return result;
}

std::uint64_t Surface::digest() const {
    // Content hashes of the tiles, from the cache where possible.
    std::vector<std::uint64_t> hashes(tiles.size());
    std::vector<std::size_t> misses;
    {
        HashCache& cache = hash_cache();
        std::lock_guard lock(cache.mutex);
        sweep_dead(cache.entries);
        std::size_t i = 0;
        for (const auto& [key, tile] : tiles) {
            const auto it = cache.entries.find(tile->serial);
            if (it != cache.entries.end()) hashes[i] = it->second.hash;
            else misses.push_back(i);
            ++i;
        }
    }
    if (!misses.empty()) {
        std::vector<const std::shared_ptr<const Tile>*> by_index;
        by_index.reserve(tiles.size());
        for (const auto& [key, tile] : tiles) by_index.push_back(&tile);
        for (std::size_t m : misses) {
            const auto& bytes = (*by_index[m])->bytes;
            hashes[m] = core::siphash13(std::as_bytes(std::span(bytes)));
        }
        HashCache& cache = hash_cache();
        std::lock_guard lock(cache.mutex);
        for (std::size_t m : misses) {
            const auto& tile = *by_index[m];
            cache.entries.insert_or_assign(tile->serial, HashEntry{tile, hashes[m]});
        }
    }

    core::SipHasher13 h;
    h.write_u8(static_cast<std::uint8_t>(format.mode));
    h.write_u8(static_cast<std::uint8_t>(format.sample));
    h.write_bool(format.alpha);
    h.write_u64(default_pixel.size());
    h.write(default_pixel.data(), default_pixel.size());
    h.write_u64(tiles.size());
    std::size_t i = 0;
    for (const auto& [key, tile] : tiles) {
        h.write_i32(key.tx);
        h.write_i32(key.ty);
        h.write_u64(tile->bytes.size());
        h.write_u64(hashes[i++]);
    }
    return h.finish();
}

}  // namespace lf::raster
