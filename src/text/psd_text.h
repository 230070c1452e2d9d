#pragma once
// Helpers of PSD type-layer reading and writing that work on EngineData and
// on the text itself.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/text.h"
#include "text/engine_data.h"
#include "text/font_system.h"
#include "text/text_layout.h"

namespace lf::text {

// The Int and Float items as doubles, in order; other kinds skipped.
std::vector<double> engine_numbers(const std::vector<EngineValue>& items);
// The lines of a text (split at LF, the last one included) in UTF-16 units.
std::vector<std::uint64_t> utf16_line_lengths(std::string_view text);

// The distance along the line from the cluster starting at `first` to the one
// starting at `second`; absent unless both exist on one line and the first is
// left to right.
std::optional<float> glyph_x_distance(std::uint64_t first, std::uint64_t second,
                                      const std::vector<LayoutCluster>& clusters);

// The kerning in effect between the character at `position` and the next, in
// thousandths of an em: the layout as it is against the same layout with that
// character's kerning switched off. The caller holds the FontSystem lock.
std::optional<float> effective_kerning_at(FontSystem& system, const doc::TextContent& layer, float resolution,
                                          std::uint64_t position);

}  // namespace lf::text
