#pragma once
// One brush stroke in progress: pen samples in, dabs placed, stamps
// rasterised into coverage tiles, coverage composited over the layer.
//
// Live painting (calling order):
//   BrushStroke stroke(settings, layer_format, zoom);
//   per batch of samples: stroke.add_points(points); stroke.commit_dabs();
//     restore the previous tail's rectangle from the base into the target and
//     stroke.mark_dirty(that rectangle);
//     stroke.composite(base, target, mask, lock_alpha, /*all_tiles=*/false);
//     if (auto tail = stroke.preview_finish()) remember
//       tail->composite(base, target, mask, lock_alpha, false);
//   the live stroke itself is never finished; the final pixels come from
//   render_brush_stroke over all recorded points.
// With a mirrored second stroke: copies of both are finished and committed
// (finished_copy) and first.composite_with(second, ...) paints their union.
//
// `base` is the layer as it was before the stroke, `target` the layer being
// painted; both have the stroke's target format.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "color/pixel_format.h"
#include "geom/rect.h"
#include "paint/brush_settings.h"
#include "paint/coverage_tiles.h"
#include "paint/dab_render.h"
#include "paint/stroke_point.h"
#include "paint/stroke_state.h"
#include "paint/tip_mask.h"
#include "raster/surface.h"

namespace lf::paint {

class BrushStroke {
public:
    // A fresh stroke for `settings` painting a layer of format `target` (none:
    // no colour conversion, no colour dynamics) at view magnification `zoom`.
    BrushStroke(const BrushSettings& settings, std::optional<color::PixelFormat> target, float zoom);

    // Smooths the points, places dabs and appends their stamps to the lists.
    void add_points(std::span<const StrokePoint> points, std::vector<DabStamp>& main, std::vector<DabStamp>& dual);
    // The same into the stroke's own pending lists (rendered by commit_dabs).
    void add_points(std::span<const StrokePoint> points);
    // Rasterises the pending stamps into the coverage tiles; the lists are emptied.
    void commit_dabs();
    // Adds the end-of-stroke stamps (catch-up, a lone click's dab) to the lists.
    void finish(std::vector<DabStamp>& main, std::vector<DabStamp>& dual);
    // The same into the pending lists.
    void finish();

    // Composites the dirty tiles (all tiles with `all_tiles`) over `base` into
    // `target`, inside `mask`'s first channel when given; `lock_alpha` keeps
    // the layer's transparency. Returns the changed rectangle (the stroke's
    // bounds with `all_tiles`). Empties the dirty sets.
    geom::Rect composite(const raster::Surface& base, raster::Surface& target, const raster::Surface* mask,
                         bool lock_alpha, bool all_tiles);
    // Marks the existing coverage tiles overlapping `rect` to be composited again.
    void mark_dirty(const geom::Rect& rect);

    // A one-frame stroke showing what finish() would add, without finishing
    // this one: its tiles around the finishing stamps, already committed and
    // dirty. None when finishing adds no stamp.
    std::optional<BrushStroke> preview_finish() const;
    // A copy of this stroke, finished and committed.
    BrushStroke finished_copy() const;
    // Composites the union (per-pixel maximum of coverage) of this stroke and
    // `other` over every tile; neither stroke changes.
    geom::Rect composite_with(const BrushStroke& other, const raster::Surface& base, raster::Surface& target,
                              const raster::Surface* mask, bool lock_alpha) const&;
    // The same for a stroke about to be dropped (a finished copy): the union
    // is made in its own coverage, without a copy.
    geom::Rect composite_with(const BrushStroke& other, const raster::Surface& base, raster::Surface& target,
                              const raster::Surface* mask, bool lock_alpha) &&;

    // The stroke's final strength per pixel over its bounds (dual brush and
    // stroke texture applied; no opacity, mask or mode).
    std::pair<geom::Rect, std::vector<float>> coverage_mask() const;

    // The union of every stamp rectangle committed so far.
    geom::Rect bounds() const { return main_.bounds(); }
    const BrushSettings& settings() const { return state_.settings(); }
    const BrushTip& tip() const { return tip_; }
    const CoverageLayer& main_coverage() const { return main_; }
    const CoverageLayer* dual_coverage() const { return dual_ ? &*dual_ : nullptr; }
    bool color_dynamics_active() const { return color_dynamics_; }
    std::span<const DabStamp> pending_main() const { return pending_main_; }
    std::span<const DabStamp> pending_dual() const { return pending_dual_; }

private:
    BrushStroke(StrokeState state, BrushTip tip, CoverageLayer main, std::optional<CoverageLayer> dual,
                bool color_dynamics, std::optional<color::PixelFormat> target);
    CompositeSource source() const;
    // Merges `other`'s coverage into `main` and `dual` (this stroke's own or
    // copies of them) and composites the result over every tile.
    geom::Rect composite_union(CoverageLayer& main, std::optional<CoverageLayer>& dual, const BrushStroke& other,
                               const raster::Surface& base, raster::Surface& target, const raster::Surface* mask,
                               bool lock_alpha) const;

    StrokeState state_;
    BrushTip tip_;
    std::vector<DabStamp> pending_main_;
    std::vector<DabStamp> pending_dual_;
    CoverageLayer main_;
    std::optional<CoverageLayer> dual_;
    bool color_dynamics_ = false;
    std::optional<color::PixelFormat> target_;
    RenderScratch scratch_;
};

// Paints a whole stroke into `target`: the points placed, committed and
// finished, then composited over a copy of the target as it was. Returns the
// stroke's bounds; no points: the empty rectangle and nothing changes.
geom::Rect render_brush_stroke(raster::Surface& target, const BrushSettings& settings,
                               std::span<const StrokePoint> points, const raster::Surface* mask, bool lock_alpha,
                               float zoom);

// The main-brush stamps the stroke engine places for the points (zoom 1,
// nothing rendered), for the tools that render dabs themselves.
std::vector<DabStamp> stroke_dab_positions(std::span<const StrokePoint> points, const BrushSettings& settings);

}  // namespace lf::paint
