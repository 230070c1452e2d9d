#pragma once
// Editing geometry on a laid-out text: the text position under a point, the
// caret of a position, line bounds, and the caret moves of the editing keys.
// Positions given to and returned by hit_test and caret_* are byte offsets;
// the moves (line_edge, vertical_move, word_boundary) count characters.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/text_layout.h"

namespace lf::text {

struct Caret {
    float x = 0, top = 0, bottom = 0;
    bool operator==(const Caret&) const = default;
};

std::uint64_t hit_test(const TextLayout& layout, float x, float y);
Caret caret_at(const TextLayout& layout, std::uint64_t offset);
// The caret in display orientation (vertical text turned): x0, y0, x1, y1.
std::array<float, 4> caret_segment(const TextLayout& layout, std::uint64_t offset);
// Union of the line boxes: left, top, right, bottom (layout orientation).
std::optional<std::array<float, 4>> line_bounds(const TextLayout& layout);
// The same in display orientation.
std::optional<std::array<float, 4>> layer_bounds(const TextLayout& layout);

std::uint64_t line_edge(const TextLayout& layout, std::string_view text, std::uint64_t index, bool end);
std::uint64_t vertical_move(const TextLayout& layout, std::string_view text, std::uint64_t index, float goal_x,
                            int direction);
// End of the next word (forward) or start of the previous one.
std::uint64_t word_boundary(std::string_view text, std::uint64_t index, bool forward);

}  // namespace lf::text
