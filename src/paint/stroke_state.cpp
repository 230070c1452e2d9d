#include "paint/stroke_state.h"

#include <algorithm>
#include <cmath>

namespace lf::paint {

namespace {

StrokePoint lerp_point(const StrokePoint& a, const StrokePoint& b, double f) {
    const float ff = static_cast<float>(f);
    StrokePoint p;
    p.x = a.x + (b.x - a.x) * f;
    p.y = a.y + (b.y - a.y) * f;
    p.time = a.time + (b.time - a.time) * f;
    p.pressure = a.pressure + (b.pressure - a.pressure) * ff;
    p.tilt_x = a.tilt_x + (b.tilt_x - a.tilt_x) * ff;
    p.tilt_y = a.tilt_y + (b.tilt_y - a.tilt_y) * ff;
    p.rotation = a.rotation + (b.rotation - a.rotation) * ff;
    p.wheel = a.wheel + (b.wheel - a.wheel) * ff;
    return p;
}

double spacing_fraction(float spacing) {
    // max() that turns NaN into the floor.
    return 0.01 < static_cast<double>(spacing) ? static_cast<double>(spacing) : 0.01;
}

double at_least(double v, double lo) { return lo < v ? v : lo; }

}  // namespace

StrokeState::StrokeState(const BrushSettings& settings, double zoom)
    : settings_(std::make_shared<const BrushSettings>(with_clamped_sizes(settings))),
      smoothing_(settings.smoothing),
      zoom_(at_least(zoom, 0.01)),
      main_gen_(*settings_) {
    const BrushSettings& s = *settings_;
    if (s.build_up) {
        const float rate = std::clamp(s.build_up_rate != s.build_up_rate ? 0.1f : s.build_up_rate, 0.1f, 1000.0f);
        build_up_interval_ = 1000.0 / static_cast<double>(rate);
    }
    time_mode_ = !s.spacing_enabled;
    if (s.dual_brush.enabled) dual_gen_.emplace(*settings_);
}

void StrokeState::add_points(std::span<const StrokePoint> points, std::vector<DabStamp>& main,
                             std::vector<DabStamp>& dual) {
    for (const StrokePoint& p : points) {
        // Positions outside the canvas limits (or not numbers) are not pen
        // samples; a segment to one would place dabs without end.
        if (!(std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate)) continue;
        smoothed_points_.clear();
        smooth_point(p);
        for (const StrokePoint& s : smoothed_points_) place_dabs(s, main, dual);
    }
    smoothed_points_.clear();
}

void StrokeState::finish(std::vector<DabStamp>& main, std::vector<DabStamp>& dual) {
    const float amount = smoothing_.amount;
    if (amount > 0.0f && smoothing_.catch_up_on_end && smoothed_ && last_raw_ &&
        (smoothed_->x != last_raw_->x || smoothed_->y != last_raw_->y)) {
        smoothed_ = *last_raw_;
        place_dabs(*last_raw_, main, dual);
    }
    if (main_.first_pending) {
        main_.first_pending = false;
        emit_main(*main_.pending_first, main);
    }
    if (dual_gen_ && dual_.first_pending) {
        dual_.first_pending = false;
        dual_gen_->dual_stamps_for_dab(make_dab(*dual_.pending_first, dual_), dual);
    }
}

void StrokeState::smooth_point(const StrokePoint& p) {
    const bool had_raw = last_raw_.has_value();
    const double previous_raw_time = had_raw ? last_raw_->time : 0.0;
    last_raw_ = p;
    const float amount = smoothing_.amount;
    if (!(amount > 0.0f)) {
        smoothed_points_.push_back(p);
        return;
    }
    if (!smoothed_) {
        smoothed_ = p;
        smoothed_points_.push_back(p);
        return;
    }
    StrokePoint& s = *smoothed_;
    if (smoothing_.pulled_string) {
        double radius = static_cast<double>(std::min(amount, 1.0f)) * 100.0;
        if (smoothing_.adjust_for_zoom) radius /= zoom_;
        const double dx = p.x - s.x, dy = p.y - s.y;
        const double d = std::hypot(dx, dy);
        if (d > radius) {
            const double f = (d - radius) / d;
            StrokePoint moved = p;
            moved.x = s.x + dx * f;
            moved.y = s.y + dy * f;
            s = moved;
            smoothed_points_.push_back(s);
        }
        return;
    }
    int n = 1;
    if (had_raw && smoothing_.catch_up && p.time > previous_raw_time) {
        const double steps = std::round((p.time - previous_raw_time) / 16.0);
        n = static_cast<int>(std::clamp(steps, 1.0, 64.0));
    }
    const double k = 1.0 - static_cast<double>(std::min(amount, 0.95f));
    for (int i = 0; i < n; ++i) {
        StrokePoint next = p;
        next.x = s.x + (p.x - s.x) * k;
        next.y = s.y + (p.y - s.y) * k;
        s = next;
        smoothed_points_.push_back(s);
    }
}

// The length of the segment from `prev` to `p`; a segment that moves turns
// the placement's direction (and sets the initial one the first time).
double StrokeState::follow_segment(Placement& pl, const StrokePoint& prev, const StrokePoint& p) {
    const double dx = p.x - prev.x, dy = p.y - prev.y;
    const double d = std::hypot(dx, dy);
    if (d > 1e-9) {
        pl.direction = static_cast<float>(std::atan2(-dy, dx));
        if (!pl.initial_set) {
            pl.initial_direction = pl.direction;
            pl.initial_set = true;
        }
    }
    return d;
}

Dab StrokeState::make_dab(const StrokePoint& p, const Placement& pl) {
    Dab d{p};
    d.index = pl.dab_counter;
    d.direction = pl.direction;
    d.initial_direction = pl.initial_set ? pl.initial_direction : pl.direction;
    return d;
}

void StrokeState::emit_main(const StrokePoint& p, std::vector<DabStamp>& main) {
    const Dab dab = make_dab(p, main_);
    ++main_.dab_counter;
    main_gen_.stamps_for_dab(dab, main);
}

// Distance from a spacing-mode dab to the next one, from the dab's pen values.
double StrokeState::main_step(const Dab& dab) const {
    const BrushSettings& s = *settings_;
    float g = 1.0f;
    const ShapeDynamics& sd = s.shape_dynamics;
    if (sd.enabled && sd.size.control != BrushControl::Off) {
        const float mn = std::clamp(sd.size.minimum, 0.0f, 1.0f);
        const float c = sd.size.control == BrushControl::Fade ? 1.0f : control_value(sd.size.control, sd.size.fade_steps, dab);
        g = (1.0f - mn) * c + mn;
    } else if (s.pressure_size) {
        g = std::clamp(dab.pressure, 0.0f, 1.0f);
    }
    const double size = static_cast<double>(s.size) * static_cast<double>(g);
    return at_least(spacing_fraction(s.spacing) * at_least(size, 1.0), 0.5);
}

double StrokeState::dual_step() const {
    const DualBrush& db = settings_->dual_brush;
    return at_least(spacing_fraction(db.spacing) * at_least(static_cast<double>(db.size), 1.0), 0.5);
}

void StrokeState::place_dabs(StrokePoint p, std::vector<DabStamp>& main, std::vector<DabStamp>& dual) {
    const BrushSettings& s = *settings_;
    // 1. Fixed pose values replace the pen's.
    if (s.pose.enabled) {
        if (s.pose.override_rotation) p.rotation = s.pose.rotation;
        if (s.pose.override_tilt) {
            p.tilt_x = s.pose.tilt_x;
            p.tilt_y = s.pose.tilt_y;
        }
        if (s.pose.override_pressure) p.pressure = s.pose.pressure;
    }

    if (!main_.previous) {
        // 2. The first point: its dab waits for the next point or the end.
        main_.previous = p;
        main_.pending_first = p;
        main_.first_pending = true;
        Dab first = make_dab(p, main_);
        first.index = 0;
        main_.distance_to_next =
            at_least(spacing_fraction(s.spacing) * at_least(static_cast<double>(main_gen_.dab_size(first)), 1.0), 0.5);
        if (dual_gen_) place_dual(p, dual);
        return;
    }

    emitted_.clear();
    const StrokePoint prev = *main_.previous;
    // 3. Direction of the segment.
    const double d = follow_segment(main_, prev, p);
    const bool moved = d > 1e-9;
    // 4. The pending first dab goes out with the second point, moved or not.
    if (main_.first_pending) {
        main_.first_pending = false;
        emitted_.push_back(*main_.pending_first);
    }
    // 5. Dabs along the segment.
    if (moved) {
        if (!time_mode_) {
            double t = main_.distance_to_next;
            while (t <= d + 1e-9) {
                const double f = std::min(t / d, 1.0);
                const StrokePoint at = lerp_point(prev, p, f);
                emitted_.push_back(at);
                t += main_step(make_dab(at, main_));
            }
            main_.distance_to_next = t - d;
        } else {
            const double dt = p.time - prev.time;
            if (dt > 0.0 && std::isfinite(dt)) {
                time_accumulator_ += dt;
                const double n = std::max(std::ceil(2.0 * d), 1.0);
                double count = 0;
                while (time_accumulator_ >= kTimeModeInterval && count < n) {
                    time_accumulator_ -= kTimeModeInterval;
                    emitted_.push_back(lerp_point(prev, p, std::clamp((dt - time_accumulator_) / dt, 0.0, 1.0)));
                    count += 1;
                }
                if (count >= n) time_accumulator_ = std::fmod(time_accumulator_, kTimeModeInterval);
            } else {
                emitted_.push_back(p);
            }
        }
    }
    // 6. Build-up while the pen rests or moves.
    if (build_up_interval_) {
        const double interval = *build_up_interval_;
        const double dt = p.time - prev.time;
        if (dt > 0.0 && std::isfinite(dt)) {
            if (dt > 512.0 * interval) {
                build_up_accumulator_ = 0;
                emitted_.push_back(p);
            } else {
                build_up_accumulator_ += dt;
                for (int i = 0; i < 512 && build_up_accumulator_ >= interval; ++i) {
                    build_up_accumulator_ -= interval;
                    emitted_.push_back(lerp_point(prev, p, std::clamp((dt - build_up_accumulator_) / dt, 0.0, 1.0)));
                }
            }
        }
    }
    // 7. and 8.
    main_.previous = p;
    for (const StrokePoint& at : emitted_) emit_main(at, main);
    // 9. The dual brush.
    if (dual_gen_) place_dual(p, dual);
}

void StrokeState::place_dual(const StrokePoint& p, std::vector<DabStamp>& dual) {
    Placement& pl = dual_;
    if (!pl.previous) {
        pl.previous = p;
        pl.pending_first = p;
        pl.first_pending = true;
        pl.distance_to_next = dual_step();
        return;
    }
    const StrokePoint prev = *pl.previous;
    const double d = follow_segment(pl, prev, p);
    const bool moved = d > 1e-9;
    auto emit = [&](const StrokePoint& at) {
        const Dab dab = make_dab(at, pl);
        ++pl.dab_counter;
        dual_gen_->dual_stamps_for_dab(dab, dual);
    };
    if (pl.first_pending) {
        pl.first_pending = false;
        emit(*pl.pending_first);
    }
    if (moved) {
        const double step = dual_step();
        double t = pl.distance_to_next;
        while (t <= d + 1e-9) {
            emit(lerp_point(prev, p, std::min(t / d, 1.0)));
            t += step;
        }
        pl.distance_to_next = t - d;
    }
    pl.previous = p;
}

}  // namespace lf::paint
