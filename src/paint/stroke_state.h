#pragma once
// Dab placement of a stroke: input smoothing, then dabs along the smoothed
// path by distance (spacing), by time (spacing switched off) and, for the
// airbrush, extra dabs while the pen rests (build-up); every dab becomes
// stamps through the stroke's stamp generators. The dual brush has its own
// spacing-only placement.
//
// A StrokeState is also used alone, by the tools that only need the stamp
// positions and render them themselves.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "paint/brush_settings.h"
#include "paint/stamp_generator.h"
#include "paint/stroke_point.h"

namespace lf::paint {

class StrokeState {
public:
    // The placement state and stamp generators for `settings` (sizes clamped)
    // at view magnification `zoom` (at least 0.01; it only scales the pulled
    // string's radius).
    StrokeState(const BrushSettings& settings, double zoom);

    // Input positions beyond this (or not finite) are skipped.
    static constexpr double kMaxCoordinate = 1e6;

    // Smooths each point, places dabs and appends their stamps: main-brush
    // stamps to `main`, dual-brush stamps to `dual`. Points whose x or y is
    // not a number within +-kMaxCoordinate are skipped.
    void add_points(std::span<const StrokePoint> points, std::vector<DabStamp>& main, std::vector<DabStamp>& dual);
    // The end of the stroke: with catch-up on end the smoothed point jumps to
    // the last input point, and a first dab still pending (a click without
    // movement) is emitted.
    void finish(std::vector<DabStamp>& main, std::vector<DabStamp>& dual);

    // The settings the stroke paints with (sizes clamped).
    const BrushSettings& settings() const { return *settings_; }
    std::uint64_t dab_count() const { return main_.dab_counter; }
    bool has_dual() const { return dual_gen_.has_value(); }
    // Where input smoothing has got to (none before the first point).
    const std::optional<StrokePoint>& smoothed_point() const { return smoothed_; }

private:
    // The per-brush part of the placement (one for the main brush, one for the dual brush).
    struct Placement {
        std::optional<StrokePoint> previous;
        std::optional<StrokePoint> pending_first;
        bool first_pending = false;
        double distance_to_next = 0;
        std::uint64_t dab_counter = 0;
        float direction = 0;
        float initial_direction = 0;
        bool initial_set = false;
    };

    void smooth_point(const StrokePoint& p);
    void place_dabs(StrokePoint p, std::vector<DabStamp>& main, std::vector<DabStamp>& dual);
    void place_dual(const StrokePoint& p, std::vector<DabStamp>& dual);
    double main_step(const Dab& dab) const;
    double dual_step() const;
    Dab make_dab(const StrokePoint& p, const Placement& pl);
    static double follow_segment(Placement& pl, const StrokePoint& prev, const StrokePoint& p);
    void emit_main(const StrokePoint& p, std::vector<DabStamp>& main);

    std::shared_ptr<const BrushSettings> settings_;
    Smoothing smoothing_;
    double zoom_ = 1;
    std::optional<StrokePoint> smoothed_;
    std::optional<StrokePoint> last_raw_;

    Placement main_;
    Placement dual_;
    double time_accumulator_ = 0;
    double build_up_accumulator_ = 0;
    std::optional<double> build_up_interval_;  // ms, only with build-up
    bool time_mode_ = false;
    static constexpr double kTimeModeInterval = 8.0;

    std::vector<StrokePoint> smoothed_points_;  // reused between batches
    std::vector<StrokePoint> emitted_;          // dab positions of one point, reused

    StampGenerator main_gen_;
    std::optional<StampGenerator> dual_gen_;
};

}  // namespace lf::paint
