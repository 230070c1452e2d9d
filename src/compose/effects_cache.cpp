#include "compose/effects_cache.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>

#include "color/cmyk_transforms.h"
#include "compose/context.h"
#include "compose/effect_inputs.h"
#include "compose/effects_pass.h"
#include "compose/extents.h"
#include "core/saturate.h"
#include "core/siphash.h"

namespace lf::compose {
namespace {

// Filled once: the first thread that needs it computes, the others wait.
struct Slot {
    std::mutex mutex;
    std::condition_variable filled_cv;
    enum class State { Empty, Computing, Filled } state = State::Empty;
    EffectsEntryPtr result;
};

struct Cache {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, std::shared_ptr<Slot>> slots;
    std::deque<std::uint64_t> order;
    std::uint64_t total = 0;
    EffectsCacheStats stats;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::atomic<std::uint64_t> g_budget{kDefaultEffectsCacheBytes};

std::int32_t sat(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

geom::Rect grow(const geom::Rect& r, std::int32_t by) {
    return {sat(std::int64_t{r.x0} - by), sat(std::int64_t{r.y0} - by), sat(std::int64_t{r.x1} + by),
            sat(std::int64_t{r.y1} + by)};
}

// The patterns the layer's enabled effects name, by id and name.
void hash_patterns(const doc::Layer& layer, std::span<const doc::DocumentPattern> patterns, core::SipHasher13& h) {
    const auto feed = [&](std::string_view id, std::string_view name) {
        const doc::DocumentPattern* p = doc::find_pattern(patterns, id, name);
        h.write_u8(p ? 1 : 0);
        if (!p) return;
        h.write_u32(p->width);
        h.write_u32(p->height);
        // The pixels' digest: a redefined pattern (new pixels under the same
        // id) gives new maps; per-tile hashes are remembered by tile serial.
        h.write_u64(p->surface.digest());
    };
    const auto paint = [&](const doc::FxPaint& fp) {
        if (const auto* pp = std::get_if<doc::PatternPaint>(&fp)) feed(pp->id, pp->name);
    };
    for (const auto& e : layer.effects.items) {
        if (!doc::effect_enabled(e)) continue;
        if (const auto* po = std::get_if<doc::PatternOverlay>(&e)) feed(po->id, po->name);
        if (const auto* st = std::get_if<doc::Stroke>(&e)) paint(st->stroke.paint);
        if (const auto* g = std::get_if<doc::OuterGlow>(&e)) paint(g->glow.paint);
        if (const auto* g = std::get_if<doc::InnerGlow>(&e)) paint(g->glow.paint);
        if (const auto* b = std::get_if<doc::BevelEmboss>(&e)) {
            if (b->bevel.texture) feed(b->bevel.texture->id, b->bevel.texture->name);
        }
    }
}

std::uint64_t render_key(const doc::Layer& layer, const geom::Rect& region, const EffectsRequest& rq) {
    core::SipHasher13 h;
    hash_appearance(layer, h);
    h.write_i32(region.x0);
    h.write_i32(region.y0);
    h.write_i32(region.x1);
    h.write_i32(region.y1);
    h.write_u32(std::bit_cast<std::uint32_t>(rq.light_angle));
    h.write_u32(std::bit_cast<std::uint32_t>(rq.light_altitude));
    h.write_u64(rq.cmyk_profile);
    hash_patterns(layer, rq.patterns, h);
    return h.finish();
}

// A pattern tile as the bevel texture reads it.
class TileSampler final : public effects::PatternSampler {
public:
    explicit TileSampler(std::shared_ptr<const pattern::Tile> tile) : tile_(std::move(tile)) {}
    Pixel sample(double u, double v) const override { return tile_->sample(u, v); }

private:
    std::shared_ptr<const pattern::Tile> tile_;
};

EffectsEntryPtr compute(const doc::Layer& layer, const geom::Rect& region, const EffectsRequest& rq) {
    const auto w = static_cast<std::size_t>(region.width()), h = static_cast<std::size_t>(region.height());
    effects::Map shape(w, h);
    if (!region.is_empty() && rq.source_alpha) {
        auto values = rq.source_alpha(region);
        if (values.size() == shape.values.size()) shape.values = std::move(values);
    }
    const effects::TexturePlacement texture{region.x0, region.y0, rq.origin};
    std::vector<std::unique_ptr<TileSampler>> samplers;
    std::mutex samplers_mutex;
    const effects::PatternSource source = [&](std::string_view id,
                                              std::string_view name) -> const effects::PatternSampler* {
        if (!rq.pattern_cache) return nullptr;
        auto tile = rq.pattern_cache->get(id, name);
        if (!tile) return nullptr;
        std::lock_guard lock(samplers_mutex);
        samplers.push_back(std::make_unique<TileSampler>(std::move(tile)));
        return samplers.back().get();
    };
    auto entry = std::make_shared<EffectsEntry>();
    entry->maps = effects::build_maps(layer, std::move(shape), region, rq.light_angle, rq.light_altitude, texture,
                                      source);
    entry->bytes = entry->maps.byte_estimate();
    {
        auto& c = cache();
        std::lock_guard lock(c.mutex);
        ++c.stats.renders;
    }
    return entry;
}

}  // namespace

geom::Rect effects_region(const geom::Rect& canvas, const geom::Rect& bounds, std::int32_t outset) {
    // A layer without pixels casts nothing: growing its empty bounds would
    // only render zeros over a made-up square.
    if (bounds.is_empty()) return {0, 0, 0, 0};
    const geom::Rect r = grow(canvas, outset).intersect(grow(bounds, outset));
    return r.is_empty() ? geom::Rect{0, 0, 0, 0} : r;
}

void set_effects_cache_budget_mb(std::uint64_t mb) {
    const std::uint64_t bytes = mb > (UINT64_MAX >> 20) ? UINT64_MAX : (mb << 20);
    g_budget.store(std::max<std::uint64_t>(bytes, 1u << 20));
}

std::uint64_t effects_cache_budget_bytes() { return g_budget.load(); }

bool effects_cache_disabled() { return std::getenv("LUMENFORGE_FX_NOCACHE") != nullptr; }

EffectsEntryPtr EffectsCache::render(const doc::Layer& layer, const EffectsRequest& rq) {
    const geom::Rect region = effects_region(rq.canvas, rq.bounds, effects_outset(layer.effects));
    if (effects_cache_disabled()) return compute(layer, region, rq);

    const std::uint64_t key = render_key(layer, region, rq);
    if (rq.call_map && rq.call_mutex) {
        std::lock_guard lock(*rq.call_mutex);
        if (auto it = rq.call_map->find(key); it != rq.call_map->end()) {
            std::lock_guard l2(cache().mutex);
            ++cache().stats.call_hits;
            return it->second;
        }
    }

    auto& c = cache();
    std::shared_ptr<Slot> slot;
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.slots.find(key); it != c.slots.end()) {
            slot = it->second;
        } else {
            slot = std::make_shared<Slot>();
            c.slots.emplace(key, slot);
            c.order.push_back(key);
        }
    }

    EffectsEntryPtr result;
    bool computed = false;
    {
        std::unique_lock lock(slot->mutex);
        slot->filled_cv.wait(lock, [&] { return slot->state != Slot::State::Computing; });
        if (slot->state == Slot::State::Filled) {
            result = slot->result;
        } else {
            slot->state = Slot::State::Computing;
            lock.unlock();
            try {
                result = compute(layer, region, rq);
            } catch (...) {
                lock.lock();
                slot->state = Slot::State::Empty;
                slot->filled_cv.notify_all();
                throw;
            }
            lock.lock();
            slot->result = result;
            slot->state = Slot::State::Filled;
            slot->filled_cv.notify_all();
            computed = true;
        }
    }

    {
        std::lock_guard lock(c.mutex);
        if (computed) {
            if (auto it = c.slots.find(key); it != c.slots.end() && it->second == slot) c.total += result->bytes;
        } else {
            ++c.stats.hits;
        }
        const std::uint64_t budget = g_budget.load();
        while (c.total > budget && c.order.size() > 1) {
            const std::uint64_t front = c.order.front();
            c.order.pop_front();
            if (front == key) {
                c.order.push_back(front);
                continue;
            }
            auto it = c.slots.find(front);
            if (it == c.slots.end()) continue;
            std::shared_ptr<Slot> gone = std::move(it->second);
            c.slots.erase(it);
            ++c.stats.evictions;
            std::lock_guard sl(gone->mutex);
            if (gone->state == Slot::State::Filled) c.total -= std::min(c.total, gone->result->bytes);
        }
    }

    if (rq.call_map && rq.call_mutex) {
        std::lock_guard lock(*rq.call_mutex);
        auto [it, inserted] = rq.call_map->emplace(key, result);
        if (!inserted) result = it->second;
    }
    return result;
}

EffectsEntryPtr EffectsCache::render(const doc::Layer& layer, const CompositeCtx& ctx) {
    EffectsRequest rq;
    rq.canvas = ctx.canvas;
    rq.bounds = render_bounds(layer, ctx.canvas).intersect(ctx.canvas);
    rq.light_angle = ctx.global_light[0];
    rq.light_altitude = ctx.global_light[1];
    // The profile in force on this thread: CMYK colours of patterns and
    // textures convert through it.
    if (const auto t = color::thread_cmyk_transform()) rq.cmyk_profile = t->fingerprint;
    if (ctx.patterns) {
        rq.patterns = ctx.patterns->patterns();
        rq.pattern_cache = ctx.patterns;
    }
    // The origin of the layer's own extent: a shape's floored path bounds,
    // else the top-left corner of its bounds on the canvas.
    std::array<double, 2> origin{static_cast<double>(rq.bounds.x0), static_cast<double>(rq.bounds.y0)};
    if (const auto* shape = layer.content_as<doc::ShapeContent>()) {
        if (const auto b = floored_path_bounds(shape->path); b && b->x0 < b->x1 && b->y0 < b->y1) {
            origin = {static_cast<double>(b->x0), static_cast<double>(b->y0)};
        }
    }
    rq.origin = layer.effects.reference ? *layer.effects.reference : origin;
    rq.source_alpha = [&](const geom::Rect& r) { return effect_source_alpha(layer, r, ctx); };
    if (ctx.effects) {
        rq.call_mutex = &ctx.effects->mutex;
        rq.call_map = &ctx.effects->entries;
    }
    return render(layer, rq);
}

std::uint64_t EffectsCache::purge() {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    const std::uint64_t before = c.total;
    c.slots.clear();
    c.order.clear();
    c.total = 0;
    return before;
}

EffectsCacheStats EffectsCache::stats() {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    EffectsCacheStats s = c.stats;
    s.total = c.total;
    s.entries = c.slots.size();
    return s;
}

}  // namespace lf::compose
