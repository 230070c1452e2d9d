#pragma once
// Hinted glyph outlines for one rendering call: one hinting instance per font
// instance (font, face, size, variation) and one hinted outline per instance
// and glyph, failures remembered. Glyph runs of the same font instance (every
// line of a text has runs of its own) share them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "text/font_data.h"
#include "text/text_layout.h"

namespace lf::text {

struct HintedOutlineCache {
    // Glyph-run index -> instance index.
    std::unordered_map<std::uint32_t, std::size_t> run_instance;
    std::map<std::tuple<std::uint64_t, std::uint32_t, float, std::vector<std::int16_t>>, std::size_t> instance_of;
    // nullptr marks an instance that could not be created.
    std::vector<std::unique_ptr<FontHandle>> instances;
    std::unordered_map<std::uint64_t, std::optional<std::vector<OutlineElement>>> outlines;
};

// Mode 1 hints for monochrome, 2 for grey-scale. Nullptr when hinting fails.
const std::vector<OutlineElement>* hinted_glyph_outline(HintedOutlineCache& cache, int mode, std::uint32_t run_index,
                                                        const GlyphRun& run, std::uint32_t glyph_id);

}  // namespace lf::text
