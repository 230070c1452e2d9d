#pragma once
// The layer-effects cache: a layer's effect maps are rendered once per
// distinct input and shared by every tile of a composite, and across
// composites in a process-wide cache bounded by a byte budget (768 MiB by
// default; performance.effectCacheMb sets it). Entries leave in the order
// they were created. LUMENFORGE_FX_NOCACHE (any value, empty included) turns
// both levels off.
//
// The key is a SipHash-1-3 of the layer's appearance (tile serials, never
// addresses), the effects region, the global light, the document's CMYK
// profile and the digests of the patterns the layer's effects name, so a
// changed profile or a redefined pattern is never served stale maps.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <span>
#include <vector>

#include "compose/fx_maps.h"
#include "doc/layer.h"
#include "doc/pattern.h"
#include "geom/rect.h"

namespace lf::compose {

struct CompositeCtx;
class PatternCache;

// One layer's rendered effects over its effect region.
struct EffectsEntry {
    effects::FxMaps maps;
    std::uint64_t bytes = 0;  // maps.byte_estimate()
};
using EffectsEntryPtr = std::shared_ptr<const EffectsEntry>;

// Everything a render needs besides the layer; CompositeCtx fills it.
struct EffectsRequest {
    geom::Rect canvas;
    // The bounds of the layer's own pixels on the canvas (effects not included).
    geom::Rect bounds;
    // The point effects are rendered against (textures): the style's
    // reference point, else the top-left corner of the layer's extent.
    std::array<double, 2> origin{0, 0};
    float light_angle = 120;
    float light_altitude = 30;
    // Identifies the document's CMYK profile (0 without one).
    std::uint64_t cmyk_profile = 0;
    std::span<const doc::DocumentPattern> patterns;
    const PatternCache* pattern_cache = nullptr;
    // The layer's effect source alpha over a rectangle (one value per pixel).
    std::function<std::vector<float>(const geom::Rect&)> source_alpha;
    // The composite call's own map and its lock (CompositeCtx::effects); may be null.
    std::mutex* call_mutex = nullptr;
    std::unordered_map<std::uint64_t, EffectsEntryPtr>* call_map = nullptr;
};

struct EffectsCacheStats {
    std::uint64_t renders = 0;     // results computed (the renderer ran)
    std::uint64_t hits = 0;        // served from the process-wide cache
    std::uint64_t call_hits = 0;   // served from the composite call's map
    std::uint64_t evictions = 0;
    std::uint64_t total = 0;       // bytes counted now
    std::size_t entries = 0;
};

struct EffectsCache {
    // The layer's effects, rendered or fetched.
    static EffectsEntryPtr render(const doc::Layer& layer, const CompositeCtx& ctx);
    static EffectsEntryPtr render(const doc::Layer& layer, const EffectsRequest& request);
    // Drops every entry; returns the bytes it had counted.
    static std::uint64_t purge();
    static EffectsCacheStats stats();
};

// The region effects are rendered over: (canvas grown by outset) intersected
// with (bounds grown by outset); (0, 0, 0, 0) when that is empty.
geom::Rect effects_region(const geom::Rect& canvas, const geom::Rect& bounds, std::int32_t outset);

// The process-wide budget in MiB (at least 1); the next eviction obeys it.
void set_effects_cache_budget_mb(std::uint64_t mb);
std::uint64_t effects_cache_budget_bytes();
inline constexpr std::uint64_t kDefaultEffectsCacheBytes = 805'306'368;

// Whether LUMENFORGE_FX_NOCACHE is set (read on every render).
bool effects_cache_disabled();

}  // namespace lf::compose
