#include "text/hinted_outlines.h"

namespace lf::text {

const std::vector<OutlineElement>* hinted_glyph_outline(HintedOutlineCache& cache, int mode, std::uint32_t run_index,
                                                        const GlyphRun& run, std::uint32_t glyph_id) {
    auto rit = cache.run_instance.find(run_index);
    if (rit == cache.run_instance.end()) {
        const auto key = std::make_tuple(run.font.id, run.font_index, run.font_size, run.coords);
        auto iit = cache.instance_of.find(key);
        if (iit == cache.instance_of.end()) {
            auto h = FontHandle::open(run.font, run.font_index);
            if (h) h->set_coords(run.coords);
            cache.instances.push_back(std::move(h));
            iit = cache.instance_of.emplace(key, cache.instances.size() - 1).first;
        }
        rit = cache.run_instance.emplace(run_index, iit->second).first;
    }
    const std::size_t instance = rit->second;
    FontHandle* handle = cache.instances[instance].get();
    const std::uint64_t key = (static_cast<std::uint64_t>(instance) << 32) | glyph_id;
    auto it = cache.outlines.find(key);
    if (it == cache.outlines.end()) {
        std::optional<std::vector<OutlineElement>> result;
        if (handle != nullptr) {
            std::vector<OutlineElement> els;
            if (handle->hinted_outline(glyph_id, run.font_size, mode, els)) result = std::move(els);
        }
        it = cache.outlines.emplace(key, std::move(result)).first;
    }
    return it->second ? &*it->second : nullptr;
}

}  // namespace lf::text
