#include "paint/brush_stroke.h"

#include <set>

namespace lf::paint {

BrushStroke::BrushStroke(const BrushSettings& settings, std::optional<color::PixelFormat> target, float zoom)
    : state_(settings, static_cast<double>(zoom)),
      tip_(BrushTip::build(settings)),
      color_dynamics_(settings.color_dynamics.enabled && target.has_value() && !settings.erase),
      target_(target) {
    main_ = CoverageLayer(color_dynamics_ ? target->color_channels() : 0);
    if (settings.dual_brush.enabled) dual_.emplace(0);
}

BrushStroke::BrushStroke(StrokeState state, BrushTip tip, CoverageLayer main, std::optional<CoverageLayer> dual,
                         bool color_dynamics, std::optional<color::PixelFormat> target)
    : state_(std::move(state)),
      tip_(std::move(tip)),
      main_(std::move(main)),
      dual_(std::move(dual)),
      color_dynamics_(color_dynamics),
      target_(target) {}

void BrushStroke::add_points(std::span<const StrokePoint> points, std::vector<DabStamp>& main,
                             std::vector<DabStamp>& dual) {
    state_.add_points(points, main, dual);
}

void BrushStroke::add_points(std::span<const StrokePoint> points) {
    state_.add_points(points, pending_main_, pending_dual_);
}

void BrushStroke::finish(std::vector<DabStamp>& main, std::vector<DabStamp>& dual) { state_.finish(main, dual); }

void BrushStroke::finish() { state_.finish(pending_main_, pending_dual_); }

void BrushStroke::commit_dabs() {
    const BrushSettings& s = tip_.settings();
    commit_stamps(tip_, pending_main_, false, main_, color_dynamics_ ? target_ : std::nullopt, s.wet_edges, scratch_);
    if (dual_) commit_stamps(tip_, pending_dual_, true, *dual_, std::nullopt, false, scratch_);
    pending_main_.clear();
    pending_dual_.clear();
}

CompositeSource BrushStroke::source() const {
    CompositeSource src;
    src.settings = &tip_.settings();
    src.main = &main_;
    src.dual = dual_ ? &*dual_ : nullptr;
    src.texture = tip_.texture();
    src.color_dynamics = color_dynamics_;
    return src;
}

geom::Rect BrushStroke::composite(const raster::Surface& base, raster::Surface& target, const raster::Surface* mask,
                                  bool lock_alpha, bool all_tiles) {
    const std::vector<CoverageKey> keys = all_tiles ? main_.sorted_keys() : main_.take_dirty();
    main_.clear_dirty();
    if (dual_) dual_->clear_dirty();
    const geom::Rect written = composite_coverage(source(), keys, base, target, mask, lock_alpha, scratch_);
    return all_tiles ? main_.bounds() : written;
}

void BrushStroke::mark_dirty(const geom::Rect& rect) { main_.mark_dirty(rect); }

std::optional<BrushStroke> BrushStroke::preview_finish() const {
    StrokeState state = state_;
    std::vector<DabStamp> main, dual;
    state.finish(main, dual);
    if (main.empty() && dual.empty()) return std::nullopt;
    std::set<CoverageKey> keys;
    auto collect = [&](const std::vector<DabStamp>& stamps, bool is_dual) {
        for (const DabStamp& st : stamps)
            for_each_coverage_tile(stamp_rect(tip_, st, is_dual),
                                   [&](CoverageKey key, const geom::Rect&) { keys.insert(key); });
    };
    collect(main, false);
    collect(dual, true);
    // Build the preview around the copied state without copying the coverage.
    BrushStroke preview(std::move(state), tip_, main_.subset(keys), dual_ ? std::optional(dual_->subset(keys)) : std::nullopt,
                        color_dynamics_, target_);
    preview.pending_main_ = std::move(main);
    preview.pending_dual_ = std::move(dual);
    preview.commit_dabs();
    preview.main_.mark_all_dirty();
    return preview;
}

BrushStroke BrushStroke::finished_copy() const {
    BrushStroke copy = *this;
    copy.finish();
    copy.commit_dabs();
    return copy;
}

geom::Rect BrushStroke::composite_union(CoverageLayer& main, std::optional<CoverageLayer>& dual,
                                        const BrushStroke& other, const raster::Surface& base,
                                        raster::Surface& target, const raster::Surface* mask, bool lock_alpha) const {
    main.merge_max(other.main_);
    if (dual && other.dual_) dual->merge_max(*other.dual_);
    CompositeSource src = source();
    src.main = &main;
    src.dual = dual ? &*dual : nullptr;
    RenderScratch scratch;
    composite_coverage(src, main.sorted_keys(), base, target, mask, lock_alpha, scratch);
    return main.bounds();
}

geom::Rect BrushStroke::composite_with(const BrushStroke& other, const raster::Surface& base,
                                       raster::Surface& target, const raster::Surface* mask, bool lock_alpha) const& {
    CoverageLayer main = main_;
    std::optional<CoverageLayer> dual = dual_;
    return composite_union(main, dual, other, base, target, mask, lock_alpha);
}

geom::Rect BrushStroke::composite_with(const BrushStroke& other, const raster::Surface& base,
                                       raster::Surface& target, const raster::Surface* mask, bool lock_alpha) && {
    return composite_union(main_, dual_, other, base, target, mask, lock_alpha);
}

std::pair<geom::Rect, std::vector<float>> BrushStroke::coverage_mask() const { return coverage_strength(source()); }

geom::Rect render_brush_stroke(raster::Surface& target, const BrushSettings& settings,
                               std::span<const StrokePoint> points, const raster::Surface* mask, bool lock_alpha,
                               float zoom) {
    if (points.empty()) return geom::Rect{};
    const raster::Surface base = target;
    BrushStroke stroke(settings, target.format, zoom);
    stroke.add_points(points);
    stroke.commit_dabs();
    stroke.finish();
    stroke.commit_dabs();
    stroke.composite(base, target, mask, lock_alpha, true);
    return stroke.bounds();
}

std::vector<DabStamp> stroke_dab_positions(std::span<const StrokePoint> points, const BrushSettings& settings) {
    std::vector<DabStamp> main, dual;
    if (points.empty()) return main;
    StrokeState state(settings, 1.0);
    state.add_points(points, main, dual);
    state.finish(main, dual);
    return main;
}

}  // namespace lf::paint
