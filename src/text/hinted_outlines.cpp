#include "text/hinted_outlines.h"

namespace lf::text {

const std::vector<OutlineElement>* hinted_glyph_outline(HintedOutlineCache& cache, int mode, std::uint32_t run_index,
                                                        const GlyphRun& run, std::uint32_t glyph_id) {
    FontHandle* instance = nullptr;
    bool found = false;
    for (auto& [r, h] : cache.instances) {
        if (r == run_index) {
            instance = h.get();
            found = true;
            break;
        }
    }
    if (!found) {
        auto h = FontHandle::open(run.font, run.font_index);
        if (h) h->set_coords(run.coords);
        instance = h.get();
        cache.instances.emplace_back(run_index, std::move(h));
    }
    const std::uint64_t key = (static_cast<std::uint64_t>(run_index) << 32) | glyph_id;
    auto it = cache.outlines.find(key);
    if (it == cache.outlines.end()) {
        std::optional<std::vector<OutlineElement>> result;
        if (instance != nullptr) {
            std::vector<OutlineElement> els;
            if (instance->hinted_outline(glyph_id, run.font_size, mode, els)) result = std::move(els);
        }
        it = cache.outlines.emplace(key, std::move(result)).first;
    }
    return it->second ? &*it->second : nullptr;
}

}  // namespace lf::text
