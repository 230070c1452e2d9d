#pragma once
// The context of one composite call: the facts about the document that the
// layer renderers need and the caches that live exactly as long as the call.
// Created by the compositing entry points (and by exporters and the canvas),
// shared read-only by every worker thread of the call, dropped when it
// returns. Each cache guards itself: its lock is taken only to find or insert
// a slot, never while a slot is computed; a slot is computed once, by the
// first thread that needs it, while the others wait for it.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "color/pixel_format.h"
#include "compose/effects_cache.h"
#include "compose/pattern.h"
#include "doc/document.h"
#include "doc/path.h"
#include "geom/rect.h"

namespace lf::compose {

// Bytes of converted pattern tiles every caller grants a pattern cache.
inline constexpr std::uint64_t kPatternBudget = 67'108'864;

// The pattern tiles of one composite call, converted once per pattern and
// shared by every chunk and layer that asks for them. The cache lends itself
// to the compositing context and must outlive it.
//
// The cache keeps at most 64 tiles and at most `budget` bytes of them (16 per
// pixel) for the whole call. A pattern that does not fit is still converted
// only once while it is in use: every chunk that asks for it meanwhile shares
// the same tile, and the tile is freed as soon as the last of them lets go of
// it (the cache only remembers where to find it while it lives), so the call
// never holds more than the budget plus the tiles in use at that moment.
class PatternCache {
public:
    static constexpr std::size_t kMaxSlots = 64;

    explicit PatternCache(std::span<const doc::DocumentPattern> patterns, std::uint64_t budget = kPatternBudget);
    PatternCache(const PatternCache&) = delete;
    PatternCache& operator=(const PatternCache&) = delete;

    // The tile of the pattern find_pattern finds by id and name; none when no
    // pattern matches, its width or height is 0, or it cannot be converted.
    std::shared_ptr<const pattern::Tile> get(std::string_view id, std::string_view name) const;

    std::span<const doc::DocumentPattern> patterns() const { return patterns_; }
    std::uint64_t budget() const { return budget_; }
    // Bytes of the tiles the cache keeps (16 per pixel); never above budget().
    std::uint64_t used() const;

private:
    struct Slot {
        std::once_flag once;
        std::shared_ptr<const pattern::Tile> tile;
    };
    // A pattern over the budget: converted once by the first thread, then
    // reachable only while someone holds the tile.
    struct Shared {
        std::once_flag once;
        std::weak_ptr<const pattern::Tile> tile;
        bool converted = false;  // the conversion ran (and gave a tile, or none)
        bool empty = false;      // the conversion gave none
    };
    std::span<const doc::DocumentPattern> patterns_;
    std::uint64_t budget_;
    mutable std::mutex mutex_;
    // Keyed by the pattern's position in the list, which stays put for the call.
    mutable std::unordered_map<std::size_t, std::shared_ptr<Slot>> slots_;
    mutable std::unordered_map<std::size_t, std::shared_ptr<Shared>> shared_;
    mutable std::uint64_t used_ = 0;
};

struct CompositeCtx {
    // Transfer gamma of the adjustments: 1.0 for 32-bit documents, 1.732 for
    // 8- and 16-bit Bitmap, Grayscale and Duotone documents, none otherwise.
    std::optional<float> gamma;
    const PatternCache* patterns = nullptr;
    geom::Rect canvas;
    // Global light angle and altitude, degrees.
    std::array<float, 2> global_light{120.0f, 30.0f};
    color::SampleType depth = color::SampleType::U8;
    color::ColorMode mode = color::ColorMode::Rgb;

    // The context of a composite of `document`.
    static CompositeCtx for_document(const doc::Document& document, const PatternCache& patterns);
    // The context of a layer composited on its own: canvas `canvas`, light
    // 120 / 30, 32-bit float RGB without gamma.
    static CompositeCtx detached(const geom::Rect& canvas, const PatternCache& patterns);

    // Vector-mask sources prepared in this call (flattened paths).
    struct MaskSources;
    // Layer-effect results fetched in this call; filled by EffectsCache::render.
    struct EffectResults {
        std::mutex mutex;
        std::unordered_map<std::uint64_t, EffectsEntryPtr> entries;
    };
    std::shared_ptr<MaskSources> mask_sources;
    std::shared_ptr<EffectResults> effects;
};

// The gamma rule of CompositeCtx::gamma for a document's mode and depth.
std::optional<float> adjustment_gamma(color::ColorMode mode, color::SampleType depth);

// The coverage of a vector mask over `rect` (out holds w x h values), through
// the context's prepared sources: a mask's path is flattened once per call.
void mask_coverage_cached(const CompositeCtx& ctx, const doc::VectorMask& mask, const geom::Rect& rect,
                          std::span<float> out);

// The alpha plane (w x h values) a layer's effects are computed from over
// `rect`, with a context and pattern cache of its own for the document (the
// GPU compositor builds single layers' effect maps with it).
std::vector<float> render_effect_source_detached(const doc::Document& document, const doc::Layer& layer,
                                                 const geom::Rect& rect);

}  // namespace lf::compose
