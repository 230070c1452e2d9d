#include "compose/context.h"

#include "compose/effect_inputs.h"
#include "vector/coverage.h"

namespace lf::compose {

// ---- patterns ---------------------------------------------------------------------

PatternCache::PatternCache(std::span<const doc::DocumentPattern> patterns, std::uint64_t budget)
    : patterns_(patterns), budget_(budget) {}

std::uint64_t PatternCache::used() const {
    std::lock_guard lock(mutex_);
    return used_;
}

std::shared_ptr<const pattern::Tile> PatternCache::get(std::string_view id, std::string_view name) const {
    const doc::DocumentPattern* found = doc::find_pattern(patterns_, id, name);
    if (!found || found->width == 0 || found->height == 0) return nullptr;
    const auto index = static_cast<std::size_t>(found - patterns_.data());
    const std::uint64_t pixels = std::uint64_t{found->width} * found->height;
    const std::uint64_t bytes = pixels * 16u;  // below 2^68 / 2^4: fits, sizes are 32-bit
    std::shared_ptr<Slot> slot;
    std::shared_ptr<Shared> shared;
    {
        std::lock_guard lock(mutex_);
        if (auto it = slots_.find(index); it != slots_.end()) {
            slot = it->second;
        } else {
            const std::uint64_t room = used_ < budget_ ? budget_ - used_ : 0;
            if (pixels < (std::uint64_t{1} << 60) && slots_.size() < kMaxSlots && bytes <= room) {
                slot = std::make_shared<Slot>();
                slots_.emplace(index, slot);
                used_ += bytes;
            } else {
                auto& entry = shared_[index];
                // A tile nobody holds any more is gone: the next user converts afresh.
                if (!entry || (entry->converted && !entry->empty && entry->tile.expired())) {
                    entry = std::make_shared<Shared>();
                }
                shared = entry;
            }
        }
    }
    if (slot) {
        std::call_once(slot->once, [&] {
            if (auto tile = pattern::pattern_to_rgba_f32(*found))
                slot->tile = std::make_shared<const pattern::Tile>(std::move(*tile));
        });
        return slot->tile;
    }
    // The thread that converts keeps its tile alive until it returns it; the
    // threads that waited for it take it from the weak reference. The slot's
    // fields are read and written under the lock, never during a conversion.
    std::shared_ptr<const pattern::Tile> mine;
    std::call_once(shared->once, [&] {
        if (auto tile = pattern::pattern_to_rgba_f32(*found)) mine = std::make_shared<const pattern::Tile>(std::move(*tile));
        std::lock_guard lock(mutex_);
        shared->tile = mine;
        shared->empty = !mine;
        shared->converted = true;
    });
    if (mine) return mine;
    {
        std::lock_guard lock(mutex_);
        if (shared->empty) return nullptr;
        if (auto held = shared->tile.lock()) return held;
    }
    // Every holder let go between the conversion and this call: a tile of our own.
    if (auto tile = pattern::pattern_to_rgba_f32(*found)) return std::make_shared<const pattern::Tile>(std::move(*tile));
    return nullptr;
}

// ---- context ----------------------------------------------------------------------

struct CompositeCtx::MaskSources {
    struct Slot {
        std::once_flag once;
        doc::VectorMask mask;
        vector::MaskSource source;
    };
    std::mutex mutex;
    // Keyed by the mask record's address; the slot keeps a copy of the mask and
    // is replaced when another mask turns up at the same address (a layer copy
    // made during the call and dropped again), so equal keys never mean stale
    // sources.
    std::unordered_map<const doc::VectorMask*, std::shared_ptr<Slot>> slots;
};

std::optional<float> adjustment_gamma(color::ColorMode mode, color::SampleType depth) {
    if (depth == color::SampleType::F32) return 1.0f;
    if (mode == color::ColorMode::Bitmap || mode == color::ColorMode::Grayscale || mode == color::ColorMode::Duotone)
        return 1.732f;
    return std::nullopt;
}

CompositeCtx CompositeCtx::for_document(const doc::Document& document, const PatternCache& patterns) {
    CompositeCtx ctx;
    ctx.gamma = adjustment_gamma(document.mode, document.depth);
    ctx.patterns = &patterns;
    ctx.canvas = document.canvas_rect();
    ctx.global_light = {document.global_light.angle, document.global_light.altitude};
    ctx.depth = document.depth;
    ctx.mode = document.mode;
    ctx.mask_sources = std::make_shared<MaskSources>();
    ctx.effects = std::make_shared<EffectResults>();
    return ctx;
}

CompositeCtx CompositeCtx::detached(const geom::Rect& canvas, const PatternCache& patterns) {
    CompositeCtx ctx;
    ctx.gamma = std::nullopt;
    ctx.patterns = &patterns;
    ctx.canvas = canvas;
    ctx.global_light = {120.0f, 30.0f};
    ctx.depth = color::SampleType::F32;
    ctx.mode = color::ColorMode::Rgb;
    ctx.mask_sources = std::make_shared<MaskSources>();
    ctx.effects = std::make_shared<EffectResults>();
    return ctx;
}

void mask_coverage_cached(const CompositeCtx& ctx, const doc::VectorMask& mask, const geom::Rect& rect,
                          std::span<float> out) {
    std::shared_ptr<CompositeCtx::MaskSources::Slot> slot;
    if (ctx.mask_sources) {
        std::lock_guard lock(ctx.mask_sources->mutex);
        auto& entry = ctx.mask_sources->slots[&mask];
        if (!entry || !(entry->mask == mask)) {
            entry = std::make_shared<CompositeCtx::MaskSources::Slot>();
            entry->mask = mask;
        }
        slot = entry;
    } else {
        slot = std::make_shared<CompositeCtx::MaskSources::Slot>();
        slot->mask = mask;
    }
    std::call_once(slot->once, [&] { slot->source = vector::vector_mask_source(slot->mask); });
    vector::mask_source_coverage_into(slot->source, rect, out);
}

std::vector<float> render_effect_source_detached(const doc::Document& document, const doc::Layer& layer,
                                                 const geom::Rect& rect) {
    const PatternCache patterns(document.patterns, kPatternBudget);
    const CompositeCtx ctx = CompositeCtx::for_document(document, patterns);
    return effect_source_alpha(layer, rect, ctx);
}

}  // namespace lf::compose
