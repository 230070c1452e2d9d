#pragma once
// What the tile-by-tile painting passes (masked fill, gradient fill, magic
// erase) share: work rectangles cut along the surface's tile grid, the region
// mask and selection that decide coverage, laying a colour on a pixel, and the
// changed rectangles the passes hand back for the caller to write.
//
// A pass runs one job per work rectangle on the shared worker pool. Jobs only
// read the layer, mask and selection and build private results; the caller
// writes the results back on its own thread (write_patches). Results never
// depend on the number of threads.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "color/blend.h"
#include "color/blend_mode.h"
#include "color/convert.h"
#include "core/panic.h"
#include "core/parallel.h"
#include "color/pixel_format.h"
#include "geom/rect.h"
#include "raster/surface.h"

namespace lf::ops {

// The area cut along the 256-pixel tile grid: one rectangle per tile the area
// touches, rows outside and columns inside. An empty area gives none.
std::vector<geom::Rect> tile_work_rects(const geom::Rect& area);

// Runs `per_tile` (a rectangle to an optional patch) over the tile work
// rectangles of `area` in parallel; the patches it gave, in tile order.
template <class PerTile>
auto patches_per_tile(const geom::Rect& area, PerTile&& per_tile) {
    using Patch = typename std::invoke_result_t<PerTile&, const geom::Rect&>::value_type;
    const std::vector<geom::Rect> rects = tile_work_rects(area);
    std::vector<std::optional<Patch>> results(rects.size());
    core::parallel_for(rects.size(), [&](std::size_t i) { results[i] = per_tile(rects[i]); });
    std::vector<Patch> out;
    for (auto& r : results)
        if (r) out.push_back(std::move(*r));
    return out;
}

// One byte per pixel of `rect`, row-major; pixels outside `rect` have value 0.
// The value divided by 255 is the pixel's share of the region.
struct RegionMask {
    geom::Rect rect;
    std::span<const std::uint8_t> bytes;

    std::uint8_t at(std::int32_t x, std::int32_t y) const {
        if (!rect.contains(x, y)) return 0;
        const std::size_t i = static_cast<std::size_t>(y - rect.y0) * static_cast<std::size_t>(rect.width()) +
                              static_cast<std::size_t>(x - rect.x0);
        return bytes[i];
    }
    // Stops with a panic when the bytes do not cover the rectangle exactly.
    void check() const;
};

// New f32 channel values of a whole rectangle (for Surface::write_f32).
struct F32Patch {
    geom::Rect rect;
    std::vector<float> values;
};

// New stored sample bytes of a whole rectangle (for Surface::write_interleaved).
struct BytePatch {
    geom::Rect rect;
    std::vector<std::uint8_t> bytes;
};

// Writes pass results back into the layer.
void write_patches(raster::Surface& layer, std::span<const F32Patch> patches);
// Writes magic-erase results back and drops the tiles left equal to the default pixel.
void write_patches(raster::Surface& layer, std::span<const BytePatch> patches);

// The normalised first channel of the selection over `rect`, one value per
// pixel (the selection's default where it has no tile).
std::vector<float> selection_values(const raster::Surface& selection, const geom::Rect& rect);

// Lays the colour (sRGB rgb + alpha) on one pixel's channel values in place
// with coverage c: straight-alpha source-over with the blend mode's colour;
// with preserve_transparency the pixel keeps its alpha. The pixel is always
// rewritten through sRGB.
// (Inline: it runs once per painted pixel.)
inline void lay_color(color::PixelFormat format, std::span<float> pixel, float c, const std::array<float, 4>& cs,
               color::BlendMode mode, bool preserve_transparency) {
    const std::array<float, 4> back = color::pixel_to_srgb(format, pixel);
    const float ab = back[3];
    std::array<float, 4> result = back;
    const float a = c * cs[3];
    if (!(a <= 0.0f)) {
        const color::Rgb cb{back[0], back[1], back[2]};
        const color::Rgb src{cs[0], cs[1], cs[2]};
        const color::Rgb blended = color::blend_rgb(mode, cb, src);
        const float k = (1.0f - a) * ab;
        const float ar = a + k;
        if (ar <= 0.0f) {
            result = {0.0f, 0.0f, 0.0f, 0.0f};
        } else {
            for (int i = 0; i < 3; ++i)
                result[i] = ((a * ab) * blended[i] + ((1.0f - ab) * a * src[i] + k * cb[i])) / ar;
            result[3] = ar;
        }
    }
    if (preserve_transparency) result[3] = ab;
    std::array<float, 8> out{};
    const std::size_t n = color::srgb_to_channels(format.alpha, format.mode, result, out);
    check_eq(n, format.channel_count(), "painted channel count mismatch");
    check_eq(pixel.size(), n, "painted channel count mismatch");
    std::copy_n(out.begin(), n, pixel.begin());
}

}  // namespace lf::ops
