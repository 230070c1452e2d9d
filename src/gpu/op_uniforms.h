#pragma once
// The 176-byte `Op` uniform of one kernel pass, written byte for byte in the
// kernels' uniform layout (little-endian 4-byte words).

#include <array>
#include <cstdint>
#include <optional>

#include "geom/rect.h"
#include "gpu/plan.h"

namespace lf::gpu {

inline constexpr std::size_t kOpBytes = 176;

// A page bound to a pass: its document position and size.
struct BoundPage {
    std::int32_t x = 0, y = 0;
    std::int32_t width = 0, height = 0;
};

// The step's own fields plus the pages the chunk composition bound for it
// and the rectangle of the effect map it looked up. F_TEX, F_MASK and
// F_MASK_TEX come from the sources; F_GRADIENT from the gradient byte.
std::array<std::uint8_t, kOpBytes> pack_op_uniforms(const PlanStep& step, const std::optional<BoundPage>& layer_page,
                                                    const std::optional<BoundPage>& mask_page,
                                                    const std::optional<geom::Rect>& map_rect);

}  // namespace lf::gpu
