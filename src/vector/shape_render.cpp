#include "vector/shape_render.h"

#include <algorithm>
#include <cmath>

#include "color/cmyk_transforms.h"
#include "color/convert.h"
#include "core/parallel.h"
#include "core/saturate.h"
#include "vector/coverage.h"
#include "vector/stroke.h"

namespace lf::vector {
namespace {

constexpr std::int32_t kPlaneMin = -536'870'912;
constexpr std::int32_t kPlaneMax = 536'870'911;

std::optional<geom::Rect> pixel_bounds(const EdgeList& list) {
    if (!list.bounds || list.inverted) return std::nullopt;
    const auto& b = *list.bounds;
    const auto x0 = saturating_cast<std::int32_t>(std::floor(b[0]));
    const auto y0 = saturating_cast<std::int32_t>(std::floor(b[1]));
    const auto x1 = saturating_cast<std::int32_t>(std::ceil(b[2]) + 1.0);
    const auto y1 = saturating_cast<std::int32_t>(std::ceil(b[3]) + 1.0);
    if (!(x1 > x0 && y1 > y0)) return std::nullopt;
    return geom::Rect{x0, y0, x1, y1};
}

// The integer cell index of v in a grid of 256 (rounded towards minus infinity).
std::int64_t tile_index(std::int64_t v) { return v >= 0 ? v / raster::TILE_SIZE : -((-v + 255) / raster::TILE_SIZE); }

// [begin, end) cut at the multiples of 256.
std::vector<std::pair<std::int32_t, std::int32_t>> tile_spans(std::int32_t begin, std::int32_t end) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (std::int64_t m = tile_index(begin); m * raster::TILE_SIZE < end; ++m) {
        const std::int64_t lo = std::max<std::int64_t>(begin, m * raster::TILE_SIZE);
        const std::int64_t hi = std::min<std::int64_t>(end, (m + 1) * raster::TILE_SIZE);
        out.emplace_back(static_cast<std::int32_t>(lo), static_cast<std::int32_t>(hi));
    }
    return out;
}

struct Piece {
    geom::Rect rect;
    std::vector<float> samples;
};

// Renders a band and cuts it into the visible tile pieces in the surface's format.
std::vector<Piece> band_pieces(const ShapePlan& plan, const geom::Rect& band, color::PixelFormat format) {
    const std::vector<Rgba> rgba = render_shape_band(plan, band);
    const std::size_t channels = format.channel_count();
    const auto width = static_cast<std::size_t>(band.width());
    const auto height = static_cast<std::size_t>(band.height());
    const bool cmyk = format.mode == color::ColorMode::Cmyk;

    std::vector<Piece> pieces;
    std::array<float, 8> px{};
    for (const auto& [cx0, cx1] : tile_spans(band.x0, band.x1)) {
        const auto pw = static_cast<std::size_t>(cx1 - cx0);
        const auto col = static_cast<std::size_t>(cx0 - band.x0);
        Piece piece{geom::Rect{cx0, band.y0, cx1, band.y1}, std::vector<float>(pw * height * channels, 0.0f)};
        bool visible = false;
        float* dst = piece.samples.data();
        for (std::size_t r = 0; r < height; ++r) {
            const Rgba* src = rgba.data() + r * width + col;
            for (std::size_t k = 0; k < pw; ++k, dst += channels) {
                Rgba c = src[k];
                // Pixels without alpha keep every channel 0.
                if (!(c[3] > 0.0f)) continue;
                if (cmyk)
                    for (int i = 0; i < 3; ++i) c[i] = std::clamp(c[i], 0.0f, 1.0f);
                const std::size_t n = std::min(color::srgb_to_channels(format.alpha, format.mode, c, px), channels);
                std::copy_n(px.begin(), n, dst);
                if (!visible) {
                    if (format.alpha) {
                        visible = true;
                    } else {
                        for (std::size_t i = 0; i < n && !visible; ++i) visible = !(px[i] == 0.0f);
                    }
                }
            }
        }
        if (visible) pieces.push_back(std::move(piece));
    }
    return pieces;
}

}  // namespace

ShapePlan prepare_shape_plan(const doc::Path& path, const std::optional<doc::Fill>& fill,
                             const std::optional<doc::ShapeStroke>& stroke, double tolerance, const geom::Rect& clip) {
    std::array<double, 4> paint_box{static_cast<double>(clip.x0), static_cast<double>(clip.y0),
                                    static_cast<double>(clip.x1), static_cast<double>(clip.y1)};
    if (!path.inverted) {
        if (const auto b = path.bounds()) paint_box = {b->x0, b->y0, b->x1, b->y1};
    }
    const EdgeList geometry = flatten_path(path, tolerance);

    ShapePlan plan;
    if (fill) plan.fill = ShapeFillPart{geometry, resolve_paint(*fill, paint_box)};

    if (stroke && stroke->width > 0.0f && stroke->opacity > 0.0f) {
        const double width = stroke->width;
        StrokeGeometry g;
        g.dashes.reserve(stroke->dashes.size());
        for (float d : stroke->dashes) g.dashes.push_back(static_cast<double>(d) * width);
        g.width = width;
        g.miter_limit = stroke->miter_limit >= 1.0f ? static_cast<double>(stroke->miter_limit) : 1.0;
        g.dash_offset = static_cast<double>(stroke->dash_offset) * width;
        g.cap = stroke->cap;
        g.join = stroke->join;
        const bool all_closed =
            std::all_of(path.subpaths.begin(), path.subpaths.end(), [](const doc::Subpath& s) { return s.closed; });
        if (all_closed && stroke->align != doc::StrokeAlign::Center) {
            g.width = 2.0 * width;
            plan.stroke_clip = StrokeClip{geometry, stroke->align == doc::StrokeAlign::Inside};
        }
        plan.stroke = ShapeStrokePart{stroke_path(path, g, tolerance), resolve_paint(stroke->paint, paint_box),
                                      std::min(stroke->opacity, 1.0f)};
    }

    if (plan.fill && path.inverted) {
        plan.bounds = geom::Rect{kPlaneMin, kPlaneMin, kPlaneMax, kPlaneMax};
    } else {
        const auto fb = plan.fill ? pixel_bounds(plan.fill->edges) : std::nullopt;
        const auto sb = plan.stroke ? pixel_bounds(plan.stroke->edges) : std::nullopt;
        if (fb && sb) plan.bounds = fb->unite(*sb);
        else if (fb) plan.bounds = fb;
        else if (sb) plan.bounds = sb;
    }
    return plan;
}

std::vector<Rgba> render_shape_band(const ShapePlan& plan, const geom::Rect& band) {
    const std::size_t n = coverage_len(band);
    std::vector<Rgba> out(n, Rgba{0, 0, 0, 0});
    if (n == 0) return out;
    const auto width = static_cast<std::size_t>(band.width());
    const auto pixel_x = [&](std::size_t i) { return static_cast<std::int32_t>(band.x0 + static_cast<std::int64_t>(i % width)); };
    const auto pixel_y = [&](std::size_t i) { return static_cast<std::int32_t>(band.y0 + static_cast<std::int64_t>(i / width)); };

    if (plan.fill) {
        const std::vector<float> cov = coverage_from_polygons(plan.fill->edges, band);
        for (std::size_t i = 0; i < n; ++i) {
            if (!(cov[i] > 0.0f)) continue;
            Rgba c = paint_colour_at(plan.fill->paint, pixel_x(i), pixel_y(i));
            c[3] *= cov[i];
            out[i] = c;
        }
    }
    if (plan.stroke) {
        std::vector<float> cov = coverage_from_polygons(plan.stroke->edges, band);
        if (plan.stroke_clip) {
            const std::vector<float> k = coverage_from_polygons(plan.stroke_clip->edges, band);
            const bool keep = plan.stroke_clip->keep_inside;
            for (std::size_t i = 0; i < n; ++i) cov[i] *= keep ? k[i] : 1.0f - k[i];
        }
        const float opacity = plan.stroke->opacity;
        for (std::size_t i = 0; i < n; ++i) {
            if (!(cov[i] > 0.0f)) continue;
            const Rgba s = paint_colour_at(plan.stroke->paint, pixel_x(i), pixel_y(i));
            const float f = cov[i] * s[3] * opacity;
            Rgba& px = out[i];
            const float e = px[3];
            const float a = e * (1.0f - f) + f;
            if (a > 0.0f)
                for (int k = 0; k < 3; ++k) px[k] = (e * px[k] * (1.0f - f) + f * s[k]) / a;
            px[3] = a;
        }
    }
    return out;
}

raster::Surface rasterize_path_to_surface(const doc::Path& path, const std::optional<doc::Fill>& fill,
                                          const std::optional<doc::ShapeStroke>& stroke, color::PixelFormat format,
                                          const geom::Rect& clip) {
    const ShapePlan plan = prepare_shape_plan(path, fill, stroke, kFillTolerance, clip);
    raster::Surface surface(format);
    if (!plan.bounds) return surface;
    const geom::Rect target = plan.bounds->intersect(clip);
    if (target.is_empty()) return surface;

    std::vector<geom::Rect> bands;
    for (const auto& [y0, y1] : tile_spans(target.y0, target.y1)) bands.push_back({target.x0, y0, target.x1, y1});

    // Workers convert CMYK with the caller's transform, so the result does not
    // depend on which thread renders a band.
    const color::CmykTransformsPtr cmyk = color::thread_cmyk_transform();
    // Two bands per worker, fewer when wide bands would hold more than about
    // 512 MiB at once (render buffer plus pieces); the batching never changes
    // the result.
    const std::size_t per_band = static_cast<std::size_t>(target.width()) * static_cast<std::size_t>(raster::TILE_SIZE) *
                                 (sizeof(Rgba) + format.channel_count() * sizeof(float));
    const std::size_t workers = static_cast<std::size_t>(std::max(tbb::this_task_arena::max_concurrency(), 1));
    const std::size_t batch = std::clamp<std::size_t>((std::size_t{512} << 20) / std::max<std::size_t>(per_band, 1), 1,
                                                      2 * workers);
    std::vector<std::vector<Piece>> results;
    for (std::size_t first = 0; first < bands.size(); first += batch) {
        const std::size_t count = std::min(batch, bands.size() - first);
        results.assign(count, {});
        core::parallel_for(count, [&](std::size_t i) {
            color::with_thread_cmyk_transform(cmyk, [&] { results[i] = band_pieces(plan, bands[first + i], format); });
        });
        for (const auto& pieces : results)
            for (const Piece& piece : pieces) surface.write_f32(piece.rect, piece.samples);
    }
    return surface;
}

}  // namespace lf::vector
