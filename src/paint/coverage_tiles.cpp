#include "paint/coverage_tiles.h"

#include <algorithm>
#include <limits>

#include "core/panic.h"
#include "core/parallel.h"

namespace lf::paint {

namespace {

std::int32_t clamp_i32(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

bool any_positive(const geom::Rect& rect, std::span<const float> mask, const geom::Rect& part) {
    const std::size_t w = static_cast<std::size_t>(rect.width());
    const std::size_t pw = static_cast<std::size_t>(part.width());
    for (std::int32_t y = part.y0; y < part.y1; ++y) {
        const float* row = mask.data() + static_cast<std::size_t>(y - rect.y0) * w + static_cast<std::size_t>(part.x0 - rect.x0);
        for (std::size_t i = 0; i < pw; ++i)
            if (row[i] > 0.0f) return true;
    }
    return false;
}

// Applies one stamp to the part of it that lies in the tile.
void apply_part(CoverageTile& tile, CoverageKey key, const geom::Rect& part, const CoverageStamp& s,
                std::size_t channels) {
    const std::size_t w = static_cast<std::size_t>(s.rect.width());
    const std::int32_t ox = key.tx * kCoverageTileSize;
    const std::int32_t oy = key.ty * kCoverageTileSize;
    const float opacity = s.opacity;
    const bool with_color = channels != 0 && !s.color.empty() && !tile.color.empty();
    float* cov = tile.coverage.data();
    for (std::int32_t y = part.y0; y < part.y1; ++y) {
        const float* mrow = s.mask.data() + static_cast<std::size_t>(y - s.rect.y0) * w;
        const std::size_t trow = static_cast<std::size_t>(y - oy) * kCoverageTileSize;
        for (std::int32_t x = part.x0; x < part.x1; ++x) {
            const float m = mrow[x - s.rect.x0];
            if (!(m > 0.0f)) continue;
            const std::size_t i = trow + static_cast<std::size_t>(x - ox);
            const float old = cov[i];
            float now;
            if (s.wet) {
                now = std::max(old, m * opacity);
            } else {
                now = old < opacity ? old + m * (opacity - old) : old;
            }
            if (!(now > old)) continue;
            if (with_color) {
                const float t = old < 1.0f ? (now - old) / (1.0f - old) : 0.0f;
                float* c = tile.color.data() + i * channels;
                for (std::size_t k = 0; k < channels; ++k) c[k] = c[k] * (1.0f - t) + s.color[k] * t;
            }
            cov[i] = now;
        }
    }
}

void check_stamp(const CoverageStamp& s, std::size_t channels) {
    if (static_cast<std::uint64_t>(s.mask.size()) != static_cast<std::uint64_t>(s.rect.area()))
        panic("coverage mask length mismatch");
    if (channels != 0 && !s.color.empty() && s.color.size() != channels) panic("coverage colour length mismatch");
}

}  // namespace

geom::Rect coverage_tile_rect(CoverageKey key) {
    const std::int64_t x0 = std::int64_t{key.tx} * kCoverageTileSize;
    const std::int64_t y0 = std::int64_t{key.ty} * kCoverageTileSize;
    return {clamp_i32(x0), clamp_i32(y0), clamp_i32(x0 + kCoverageTileSize), clamp_i32(y0 + kCoverageTileSize)};
}

CoverageTile& CoverageLayer::tile_for(CoverageKey key, bool with_color) {
    CoverageTile& tile = tiles_[key];
    if (with_color && tile.color.empty()) tile.color.assign(channels_ * kCoverageTilePixels, 0.0f);
    return tile;
}

void CoverageLayer::accumulate(const geom::Rect& rect, std::span<const float> mask, float opacity, bool wet,
                               std::span<const float> color) {
    const CoverageStamp stamp{rect, mask, opacity, wet, color};
    accumulate_batch(std::span<const CoverageStamp>(&stamp, 1));
}

void CoverageLayer::accumulate_batch(std::span<const CoverageStamp> stamps) {
    // Serial pass: bounds, tile creation and the dirty set, in stamp order;
    // it lists (tile, stamp, part) work items.
    work_.clear();
    for (std::size_t si = 0; si < stamps.size(); ++si) {
        const CoverageStamp& s = stamps[si];
        if (s.rect.is_empty()) continue;
        check_stamp(s, channels_);
        bounds_ = bounds_.unite(s.rect);
        const bool with_color = channels_ != 0 && !s.color.empty();
        for_each_coverage_tile(s.rect, [&](CoverageKey key, const geom::Rect& part) {
            if (part.is_empty() || !any_positive(s.rect, s.mask, part)) return;
            CoverageTile& tile = tile_for(key, with_color);
            dirty_.insert(key);
            work_.push_back({&tile, key, static_cast<std::uint32_t>(si), part});
        });
    }
    if (work_.empty()) return;
    // Group the items by tile, keeping stamp order inside each tile.
    std::stable_sort(work_.begin(), work_.end(), [](const Work& a, const Work& b) { return a.key < b.key; });
    work_starts_.clear();
    for (std::size_t i = 0; i < work_.size(); ++i)
        if (i == 0 || !(work_[i].key == work_[i - 1].key)) work_starts_.push_back(static_cast<std::uint32_t>(i));
    work_starts_.push_back(static_cast<std::uint32_t>(work_.size()));
    const std::size_t groups = work_starts_.size() - 1;
    auto run_group = [&](std::size_t g) {
        for (std::size_t i = work_starts_[g]; i < work_starts_[g + 1]; ++i) {
            const Work& w = work_[i];
            apply_part(*w.tile, w.key, w.part, stamps[w.stamp], channels_);
        }
    };
    std::size_t pixels = 0;
    for (const Work& w : work_) pixels += static_cast<std::size_t>(w.part.area());
    // Small batches (a live frame's few dabs) stay on the calling thread.
    if (groups < 2 || pixels < (std::size_t{1} << 17)) {
        for (std::size_t g = 0; g < groups; ++g) run_group(g);
    } else {
        core::parallel_for(groups, run_group);
    }
}

void CoverageLayer::merge_max(const CoverageLayer& other) {
    bounds_ = bounds_.unite(other.bounds_);
    const std::size_t ch = std::min(channels_, other.channels_);
    for (const auto& [key, src] : other.tiles_) {
        auto it = tiles_.find(key);
        if (it == tiles_.end()) {
            CoverageTile copy = src;
            if (channels_ == 0) {
                copy.color.clear();
            } else if (other.channels_ != channels_ && !copy.color.empty()) {
                copy.color.assign(channels_ * kCoverageTilePixels, 0.0f);
                for (std::size_t i = 0; i < kCoverageTilePixels; ++i)
                    for (std::size_t k = 0; k < ch; ++k) copy.color[i * channels_ + k] = src.color[i * other.channels_ + k];
            }
            tiles_.emplace(key, std::move(copy));
            continue;
        }
        CoverageTile& dst = it->second;
        const bool src_color = !src.color.empty() && ch != 0;
        if (src_color && dst.color.empty()) dst.color.assign(channels_ * kCoverageTilePixels, 0.0f);
        for (std::size_t i = 0; i < kCoverageTilePixels; ++i) {
            if (!(src.coverage[i] > dst.coverage[i])) continue;
            dst.coverage[i] = src.coverage[i];
            if (!dst.color.empty()) {
                for (std::size_t k = 0; k < channels_; ++k)
                    dst.color[i * channels_ + k] = (src_color && k < ch) ? src.color[i * other.channels_ + k] : 0.0f;
            }
        }
    }
}

CoverageLayer CoverageLayer::subset(const std::set<CoverageKey>& keys) const {
    CoverageLayer out(channels_);
    out.bounds_ = bounds_;
    for (const CoverageKey& key : keys) {
        auto it = tiles_.find(key);
        if (it != tiles_.end()) out.tiles_.emplace(key, it->second);
    }
    return out;
}

void CoverageLayer::mark_dirty(const geom::Rect& rect) {
    if (rect.is_empty()) return;
    // A huge rectangle over a small layer: walk the tiles instead of the keys.
    const std::int64_t span_tiles = (((std::int64_t{rect.x1} - 1) >> 6) - (rect.x0 >> 6) + 1) *
                                    (((std::int64_t{rect.y1} - 1) >> 6) - (rect.y0 >> 6) + 1);
    if (span_tiles > static_cast<std::int64_t>(tiles_.size())) {
        for (const auto& [key, tile] : tiles_)
            if (coverage_tile_rect(key).intersects(rect)) dirty_.insert(key);
        return;
    }
    for_each_coverage_tile(rect, [&](CoverageKey key, const geom::Rect&) {
        if (tiles_.contains(key)) dirty_.insert(key);
    });
}

void CoverageLayer::mark_all_dirty() {
    for (const auto& [key, tile] : tiles_) dirty_.insert(key);
}

std::vector<CoverageKey> CoverageLayer::take_dirty() {
    std::vector<CoverageKey> out(dirty_.begin(), dirty_.end());
    dirty_.clear();
    return out;
}

std::vector<CoverageKey> CoverageLayer::sorted_keys() const {
    std::vector<CoverageKey> out;
    out.reserve(tiles_.size());
    for (const auto& [key, tile] : tiles_) out.push_back(key);
    std::sort(out.begin(), out.end());
    return out;
}

const CoverageTile* CoverageLayer::find(CoverageKey key) const {
    auto it = tiles_.find(key);
    return it == tiles_.end() ? nullptr : &it->second;
}

float CoverageLayer::coverage_at(std::int32_t x, std::int32_t y) const {
    const CoverageTile* t = find(coverage_key_of(x, y));
    if (!t) return 0.0f;
    return t->coverage[static_cast<std::size_t>(y & 63) * kCoverageTileSize + static_cast<std::size_t>(x & 63)];
}

}  // namespace lf::paint
