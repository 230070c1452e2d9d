#pragma once
// Rendering a stroke's stamps: rasterising them into coverage tiles, and
// compositing the coverage over the layer as it was before the stroke (the
// base) into the layer being painted (the target).
//
// Compositing always starts from the base, so compositing a tile again gives
// the same pixels, and overlapping dabs never paint past the stroke's opacity.
// Both steps spread tiles over the worker pool; each pixel sees the same
// operations in the same order whatever the thread count.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "color/blend_mode.h"
#include "color/pixel_format.h"
#include "geom/rect.h"
#include "paint/brush_settings.h"
#include "paint/coverage_tiles.h"
#include "paint/procedural_texture.h"
#include "paint/stroke_point.h"
#include "paint/tip_mask.h"
#include "raster/surface.h"

namespace lf::paint {

// How the dual brush's coverage c shapes the main coverage l; clamped to 0..1.
float dual_combine(BrushTextureMode mode, float l, float c);

// Reusable buffers of the render steps. Copying gives fresh empty buffers.
struct RenderScratch {
    RenderScratch() = default;
    RenderScratch(const RenderScratch&) {}
    RenderScratch& operator=(const RenderScratch&) { return *this; }
    RenderScratch(RenderScratch&&) noexcept = default;
    RenderScratch& operator=(RenderScratch&&) noexcept = default;

    struct Item {
        std::size_t stamp;
        geom::Rect rect;
        std::size_t offset;
    };
    std::vector<Item> items;
    std::vector<float> masks;
    std::vector<float> colors;
    std::vector<CoverageStamp> coverage;
    std::vector<std::vector<float>> pixels;
    std::vector<std::vector<float>> selection;
    std::vector<geom::Rect> rects;
};

// Rasterises the stamps with the tip (main or dual) and accumulates them, in
// order, into `layer`: each with its own opacity as ceiling, `wet` as the wet
// flag and, when `color_format` is given, the stamp's colour converted into
// that format's colour channels. The dual brush passes opacity 1, no colour.
void commit_stamps(const BrushTip& tip, std::span<const DabStamp> stamps, bool dual, CoverageLayer& layer,
                   std::optional<color::PixelFormat> color_format, bool wet, RenderScratch& scratch);

// What compositing reads of the stroke besides its coverage.
struct CompositeSource {
    const BrushSettings* settings = nullptr;    // colour, opacity, erase, mode, seed, texture, dual mode
    const CoverageLayer* main = nullptr;
    const CoverageLayer* dual = nullptr;        // null without the dual brush
    const TextureImage* texture = nullptr;      // the stroke-level texture, or null
    bool color_dynamics = false;                // take per-pixel colour from the main tiles
};

// Composites the tiles `keys` (ascending) of the source's main coverage over
// `base` into `target` (same format), scaled by the first channel of `mask`
// when given; `lock_alpha` keeps transparency. Returns the union of the
// rectangles written.
geom::Rect composite_coverage(const CompositeSource& src, std::span<const CoverageKey> keys,
                              const raster::Surface& base, raster::Surface& target, const raster::Surface* mask,
                              bool lock_alpha, RenderScratch& scratch);

// The stroke's strength per pixel of the main bounds (dual brush and stroke
// texture applied; no opacity, selection or blend mode).
std::pair<geom::Rect, std::vector<float>> coverage_strength(const CompositeSource& src);

}  // namespace lf::paint
