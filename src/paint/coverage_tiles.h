#pragma once
// Per-stroke coverage: how much paint each pixel has received so far.
//
// A stroke never paints its stamps straight into a layer. Each stamp's mask is
// added into a CoverageLayer, a sparse set of 64 x 64 float tiles, capped at
// the stamp's opacity; the coverage is later composited over an untouched copy
// of the layer (dab_render.h). Flow thus builds coverage inside one stroke,
// opacity caps it, and compositing a tile again from base plus coverage gives
// the same pixels.
//
// A layer may also keep a colour per pixel (colour dynamics): the channel
// values are stored weighted so that each new stamp mixes in by the share of
// coverage it added.

#include <cstddef>
#include <cstdint>
#include <compare>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

#include "geom/rect.h"

namespace lf::paint {

inline constexpr std::int32_t kCoverageTileSize = 64;
inline constexpr std::size_t kCoverageTilePixels = 64 * 64;

// Tile (tx, ty) holds the pixels [64 tx, 64 tx + 64) x [64 ty, 64 ty + 64).
struct CoverageKey {
    std::int32_t tx = 0;
    std::int32_t ty = 0;
    // Ascending by tx, then ty.
    constexpr auto operator<=>(const CoverageKey&) const = default;
};

constexpr CoverageKey coverage_key_of(std::int32_t x, std::int32_t y) { return {x >> 6, y >> 6}; }

// The tile's pixel square (edges saturating at the 32-bit limits).
geom::Rect coverage_tile_rect(CoverageKey key);

// Calls fn(key, part) for every tile of the rectangle's tile range, rows
// outside and columns inside, with the part of the rectangle in that tile.
template <class Fn>
void for_each_coverage_tile(const geom::Rect& rect, Fn&& fn) {
    if (rect.is_empty()) return;
    const std::int32_t tx0 = rect.x0 >> 6, tx1 = (rect.x1 - 1) >> 6;
    const std::int32_t ty0 = rect.y0 >> 6, ty1 = (rect.y1 - 1) >> 6;
    for (std::int32_t ty = ty0; ty <= ty1; ++ty)
        for (std::int32_t tx = tx0; tx <= tx1; ++tx) fn(CoverageKey{tx, ty}, rect.intersect(coverage_tile_rect({tx, ty})));
}

struct CoverageKeyHash {
    std::size_t operator()(const CoverageKey& k) const noexcept {
        const std::uint64_t v = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.tx)) << 32) |
                                static_cast<std::uint32_t>(k.ty);
        return static_cast<std::size_t>((v ^ (v >> 29)) * 0xBF58476D1CE4E5B9ull);
    }
};

struct CoverageTile {
    // 4096 values, row-major: pixel (x, y) at (x - 64 tx) + 64 (y - 64 ty).
    std::vector<float> coverage = std::vector<float>(kCoverageTilePixels, 0.0f);
    // Empty, or channels x 4096 values, pixel-major (the pixel's channels
    // together), each weighted by the pixel's coverage.
    std::vector<float> color;
};

// One stamp's contribution as handed to CoverageLayer::accumulate_batch.
struct CoverageStamp {
    geom::Rect rect;
    std::span<const float> mask;   // one value per pixel of rect, row-major
    float opacity = 1.0f;          // coverage ceiling of this stamp
    bool wet = false;              // take the maximum instead of building up
    std::span<const float> color;  // the layer's channel count of values, or empty
};

class CoverageLayer {
public:
    explicit CoverageLayer(std::size_t color_channels = 0) : channels_(color_channels) {}

    // Adds one stamp's mask over `rect`: per pixel with mask value m > 0 the
    // coverage rises toward `opacity` by m of the remaining way (or, wet, to
    // max(old, m x opacity)); a stamp colour mixes in by the share it added.
    // Tiles where the mask has no positive value are neither created nor marked.
    void accumulate(const geom::Rect& rect, std::span<const float> mask, float opacity, bool wet,
                    std::span<const float> color = {});
    // The same as accumulate for each stamp in order; tiles are worked on in
    // parallel, each applying its stamps in order, so the result does not
    // depend on the thread count.
    void accumulate_batch(std::span<const CoverageStamp> stamps);

    // Per pixel, the higher coverage of the two wins (with its colour);
    // tiles missing here are copied. Bounds grow to the union; the dirty set
    // stays as it is.
    void merge_max(const CoverageLayer& other);
    // Copies of the tiles whose keys are given, the same channel count and
    // bounds, nothing dirty.
    CoverageLayer subset(const std::set<CoverageKey>& keys) const;

    // Marks the existing tiles overlapping `rect` dirty.
    void mark_dirty(const geom::Rect& rect);
    void mark_all_dirty();
    // The dirty keys in ascending order; the dirty set is emptied.
    std::vector<CoverageKey> take_dirty();
    void clear_dirty() { dirty_.clear(); }
    const std::set<CoverageKey>& dirty() const { return dirty_; }
    // Every key in ascending order.
    std::vector<CoverageKey> sorted_keys() const;

    const CoverageTile* find(CoverageKey key) const;
    // Coverage at a pixel, 0 where no tile exists.
    float coverage_at(std::int32_t x, std::int32_t y) const;
    // The union of every rectangle accumulated (empty at the start).
    const geom::Rect& bounds() const { return bounds_; }
    std::size_t color_channels() const { return channels_; }
    std::size_t tile_count() const { return tiles_.size(); }
    bool empty() const { return tiles_.empty(); }

private:
    CoverageTile& tile_for(CoverageKey key, bool with_color);

    std::unordered_map<CoverageKey, CoverageTile, CoverageKeyHash> tiles_;
    std::set<CoverageKey> dirty_;
    std::size_t channels_ = 0;
    geom::Rect bounds_{};

    // Reused by accumulate_batch.
    struct Work {
        CoverageTile* tile;
        CoverageKey key;
        std::uint32_t stamp;
        geom::Rect part;
    };
    std::vector<Work> work_;
    std::vector<std::uint32_t> work_starts_;
};

}  // namespace lf::paint
