#pragma once
// How far a filter reads beyond the area it changes, so that the pipeline
// can cut tiles with enough context.

#include <cstdint>

namespace lf::ops {

struct FilterMargin {
    bool whole_area = false;  // the filter reads the whole filtered area
    std::int32_t pixels = 0;
};

// The Gaussian reach ceil(3 * max(radius, 0)) + 1 (Gaussian Blur and the
// sharpen filters); NaN counts as 0; saturates at the i32 range.
std::int32_t gaussian_margin(float radius);
// ceil(max(radius, 0)) + 1 (Box, Surface and the shaped blurs).
std::int32_t radius_margin(float radius);

// The margin of filter kind `kind` whose first parameter is `param` (the
// radius, Motion Blur's distance, Relight's intensity). Kinds: 0 Gaussian
// Blur, 1 Box Blur, 2 Motion Blur, 3 Radial Blur, 4 Surface Blur, 5 Unsharp
// Mask, 6 Smart Sharpen, 7 High Pass, 8 Add Noise, 20-25 the distortions,
// 44 Relight, 45 Reduce Noise, 46-48 Smart, Lens and Shape Blur; any other
// kind reads no margin.
FilterMargin filter_margin(std::uint8_t kind, float param);

}  // namespace lf::ops
