#include "engine/live_stroke.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/paint_params.h"
#include "paint/brush_stroke.h"

namespace lf::engine {

namespace {

bool within_limits(const geom::Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= kMaxSymmetryCoordinate &&
           std::abs(p.y) <= kMaxSymmetryCoordinate;
}

geom::Point bezier(const doc::CubicSegment& s, double t) {
    const double u = 1 - t;
    const double a = u * u * u;
    const double b = 3 * u * u * t;
    const double c = 3 * u * t * t;
    const double d = t * t * t;
    return {a * s[0].x + b * s[1].x + c * s[2].x + d * s[3].x, a * s[0].y + b * s[1].y + c * s[2].y + d * s[3].y};
}

}  // namespace

std::expected<SymmetryPath, CommandError> validate_symmetry_path(std::string name,
                                                                 const std::vector<doc::Subpath>& subpaths) {
    SymmetryPath out{std::move(name), {}};
    for (const auto& sub : subpaths) {
        for (const auto& seg : sub.segments()) {
            const bool straight = seg[1] == seg[0] && seg[2] == seg[3];
            const int count = straight ? 1 : 12;
            geom::Point prev = seg[0];
            for (int j = 1; j <= count; ++j) {
                if (out.pieces.size() >= kMaxSymmetryPieces) {
                    return std::unexpected(CommandError::failed("symmetry path is too complex"));
                }
                const geom::Point next = bezier(seg, static_cast<double>(j) / count);
                if (!within_limits(prev) || !within_limits(next)) {
                    return std::unexpected(
                        CommandError::failed("symmetry path coordinates must be finite and within canvas limits"));
                }
                if (next.x != prev.x || next.y != prev.y) out.pieces.push_back({prev.x, prev.y, next.x, next.y});
                prev = next;
            }
        }
    }
    if (out.pieces.empty()) {
        return std::unexpected(CommandError::failed("symmetry path needs at least one nonzero segment"));
    }
    return out;
}

StrokePoint mirror_point(const SymmetryPath& path, const StrokePoint& point) {
    constexpr double kMinLength = 0x1p-52;
    bool found = false;
    double best = std::numeric_limits<double>::infinity();
    double nx = 0, ny = 0, bdx = 0, bdy = 0;
    for (const auto& p : path.pieces) {
        const double dx = p[2] - p[0];
        const double dy = p[3] - p[1];
        const double len = dx * dx + dy * dy;
        if (!(len > kMinLength)) continue;
        const double t = std::clamp(((point.x - p[0]) * dx + (point.y - p[1]) * dy) / len, 0.0, 1.0);
        const double cx = p[0] + t * dx;
        const double cy = p[1] + t * dy;
        const double dist = (point.x - cx) * (point.x - cx) + (point.y - cy) * (point.y - cy);
        if (!found || dist < best) {
            found = true;
            best = dist;
            nx = cx;
            ny = cy;
            bdx = dx;
            bdy = dy;
        }
    }
    if (!found) return point;
    const double h = ((point.x - nx) * bdx + (point.y - ny) * bdy) / (bdx * bdx + bdy * bdy);
    const double fx = nx + h * bdx;
    const double fy = ny + h * bdy;
    StrokePoint out = point;
    out.x = 2 * fx - point.x;
    out.y = 2 * fy - point.y;
    return out;
}

// ---- live strokes --------------------------------------------------------------------

namespace {

// A mirrored point that moved off its source by more than this counts.
constexpr double kMirrorTolerance = 0.000001;

void restore_from(const raster::Surface& before, raster::Surface& target, const geom::Rect& r) {
    if (r.is_empty()) return;
    target.copy_rect_from(before, r);
}

// While one colour channel is targeted the command changes only that
// channel: every other channel of `r` comes back from `before`. `kept` and
// `painted` are scratch buffers reused from frame to frame.
void keep_only_channel(const raster::Surface& before, raster::Surface& target, const geom::Rect& r, std::size_t k,
                       std::vector<float>& kept, std::vector<float>& painted) {
    if (r.is_empty()) return;
    const std::size_t channels = target.channel_count();
    before.read_f32_into(r, kept);
    target.read_f32_into(r, painted);
    for (std::size_t i = k; i < kept.size(); i += channels) kept[i] = painted[i];
    target.write_f32(r, kept);
}

}  // namespace

LiveStroke::LiveStroke() = default;
LiveStroke::LiveStroke(LiveStroke&&) noexcept = default;
LiveStroke& LiveStroke::operator=(LiveStroke&&) noexcept = default;
LiveStroke::~LiveStroke() = default;

geom::Rect LiveStroke::extent() const { return stroke_->bounds(); }

geom::Rect LiveStroke::initial_redraw() const {
    geom::Rect r = stroke_->bounds().unite(last_tail_);
    if (mirror_in_use_ && mirror_stroke_) r = r.unite(mirror_stroke_->bounds());
    return r;
}

std::expected<geom::Rect, CommandError> LiveStroke::feed(std::span<const StrokePoint> points) {
    stroke_->add_points(points);
    stroke_->commit_dabs();
    if (symmetry_ && mirror_stroke_) {
        std::vector<StrokePoint> mirrored;
        mirrored.reserve(points.size());
        for (const StrokePoint& p : points) {
            const StrokePoint m = mirror_point(*symmetry_, p);
            if (std::abs(m.x - p.x) > kMirrorTolerance || std::abs(m.y - p.y) > kMirrorTolerance) {
                mirror_in_use_ = true;
            }
            mirrored.push_back(m);
        }
        mirror_stroke_->add_points(mirrored);
        mirror_stroke_->commit_dabs();
    }

    // The canvas may still hold the previous state of the working document.
    if (working_.use_count() > 1) working_ = std::make_shared<doc::Document>(*working_);

    const raster::Surface* mask = selection_mask_ ? &*selection_mask_ : nullptr;
    const bool lock = transparency_locked_;
    geom::Rect answer;
    auto painted = edit_target_surface(*working_, layer_, params_, [&](raster::Surface& target, bool) {
        if (!mirror_in_use_) {
            const geom::Rect r = std::exchange(last_tail_, geom::Rect{});
            if (!r.is_empty()) {
                restore_from(before_, target, r);
                stroke_->mark_dirty(r);
            }
            const geom::Rect s = stroke_->composite(before_, target, mask, lock, false);
            geom::Rect t;
            if (auto tail = stroke_->preview_finish()) {
                t = tail->composite(before_, target, mask, lock, false);
                last_tail_ = t;
            }
            answer = r.unite(s).unite(t);
            if (edit_channel_) keep_only_channel(before_, target, answer, *edit_channel_, kept_, painted_);
            return;
        }
        paint::BrushStroke main = stroke_->finished_copy();
        const paint::BrushStroke mirror = mirror_stroke_->finished_copy();
        const geom::Rect d = last_tail_.unite(main.bounds().unite(mirror.bounds()));
        restore_from(before_, target, d);
        const geom::Rect f = std::move(main).composite_with(mirror, before_, target, mask, lock);
        last_tail_ = d;
        answer = d.unite(f);
        if (edit_channel_) keep_only_channel(before_, target, answer, *edit_channel_, kept_, painted_);
    });
    if (!painted) return std::unexpected(painted.error());
    return answer;
}

std::expected<LiveStroke, CommandError> begin_live_stroke(Engine& engine, std::string_view id, const Json& given) {
    // The params as the command will run with them: a missing `target` comes
    // from the Channels panel.
    const Json params = apply_default_target(engine, id, given);
    if (auto ok = needs_paintable_layer(engine); !ok) return std::unexpected(CommandError::failed(ok.error()));
    auto points = parse_stroke_points(params, id);
    if (!points) return std::unexpected(points.error());

    std::expected<BrushSettings, CommandError> settings;
    const bool pencil = id == "paint.pencil";
    if (id == "paint.stroke") {
        settings = brush_settings_from_params(engine, params, id);
        if (settings) apply_stroke_mode(*settings, params);
    } else if (pencil) {
        settings = pencil_settings_from_params(engine, params);
    } else {
        return std::unexpected(
            CommandError::invalid_params(std::string(id), "live strokes are `paint.stroke` or `paint.pencil`"));
    }
    if (!settings) return std::unexpected(settings.error());
    // The brush colour as the params give it, before the target changes it.
    const std::array<float, 4> brush_color = settings->color;

    auto target = resolve_paint_target(engine, params, *settings);
    if (!target) return std::unexpected(target.error());

    const DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());

    LiveStroke live;
    live.working_ = std::make_shared<doc::Document>(d->doc());
    if (d->doc().selection) live.selection_mask_ = *d->doc().selection;

    // The target as it is now: the `before` copy (tiles shared) and its
    // transparency lock.
    std::optional<raster::Surface> before;
    bool locked = false;
    auto found = edit_target_surface(*live.working_, target->layer, params, [&](raster::Surface& s, bool lock) {
        before = s;
        locked = lock;
    });
    if (!found) return std::unexpected(found.error());

    if (locked && settings->erase) {
        settings->erase = false;
        settings->color = engine.tools.background;
    }
    if (pencil) {
        const Json& auto_erase = json_member(params, "autoErase");
        if (auto_erase.is_boolean() && auto_erase.get<bool>()) {
            pencil_auto_erase(*settings, *before, *points, brush_color, engine.tools.background);
        }
    }

    live.stroke_ = std::make_unique<paint::BrushStroke>(*settings, before->format, target->zoom);
    if (d->symmetry) {
        live.symmetry_ = *d->symmetry;
        live.mirror_stroke_ = std::make_unique<paint::BrushStroke>(*settings, before->format, target->zoom);
    }
    live.target_ = target->target;
    live.layer_ = target->layer;
    live.before_ = std::move(*before);
    live.params_ = params;
    live.transparency_locked_ = locked;
    live.edit_channel_ = current_channel_target(engine, id, params);
    live.last_tail_ = geom::Rect{};
    live.mirror_in_use_ = false;

    if (auto fed = live.feed(*points); !fed) return std::unexpected(fed.error());
    return live;
}

}  // namespace lf::engine
