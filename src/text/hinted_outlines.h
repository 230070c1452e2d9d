#pragma once
// Hinted glyph outlines for one rendering call: one hinting instance per glyph
// run and one hinted outline per (run, glyph), failures remembered.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "text/font_data.h"
#include "text/text_layout.h"

namespace lf::text {

struct HintedOutlineCache {
    // Hinting instances by glyph-run index; nullptr marks a failure.
    std::vector<std::pair<std::uint32_t, std::unique_ptr<FontHandle>>> instances;
    std::unordered_map<std::uint64_t, std::optional<std::vector<OutlineElement>>> outlines;
};

// Mode 1 hints for monochrome, 2 for grey-scale. Nullptr when hinting fails.
const std::vector<OutlineElement>* hinted_glyph_outline(HintedOutlineCache& cache, int mode, std::uint32_t run_index,
                                                        const GlyphRun& run, std::uint32_t glyph_id);

}  // namespace lf::text
