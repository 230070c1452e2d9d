#include "compose/effects_cache.h"

namespace lf::compose {

// EFFECTS SEAM: no renderer yet, so nothing is cached.
EffectsEntryPtr EffectsCache::render(const doc::Layer&, const CompositeCtx&) { return nullptr; }

std::uint64_t EffectsCache::purge() { return 0; }

}  // namespace lf::compose
