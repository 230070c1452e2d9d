#pragma once
// Glyph outlines of a laid-out text as device-space path commands, one list
// per glyph: no hinting, no faux bold, no decorations ("Convert to Shape",
// "Create Work Path").

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "geom/affine.h"
#include "geom/warp.h"
#include "text/text_layout.h"

namespace lf::text {

struct PathElement {
    std::uint64_t tag = 0;  // 0 move, 1 line, 2 quadratic, 3 cubic, 4 close
    std::array<geom::Point, 3> points{};
};

std::vector<std::vector<PathElement>> text_outline_paths(const TextLayout& layout, const geom::Affine& transform,
                                                         const std::optional<geom::WarpPatch>& warp);

}  // namespace lf::text
