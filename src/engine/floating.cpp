#include "engine/floating.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/saturate.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "compose/layer_pixels.h"

namespace lf::engine {

namespace {

color::PixelFormat with_alpha(color::PixelFormat f) {
    f.alpha = true;
    return f;
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    const std::int64_t s = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// dx / dy: a finite number rounded half away from zero and clamped to
// +-10,000,000; anything else 0.
std::int32_t offset_param(const Json& params, std::string_view key) {
    const Json& v = json_member(params, key);
    if (!v.is_number()) return 0;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::round(d), -10'000'000.0, 10'000'000.0));
}

}  // namespace

raster::Surface offset_surface(const raster::Surface& surface, std::int32_t dx, std::int32_t dy) {
    raster::Surface out(surface.format);
    out.default_pixel = surface.default_pixel;
    if (dx % raster::TILE_SIZE == 0 && dy % raster::TILE_SIZE == 0) {
        // Whole tiles move: the tiles stay shared.
        const std::int32_t tdx = dx / raster::TILE_SIZE;
        const std::int32_t tdy = dy / raster::TILE_SIZE;
        for (const auto& [key, tile] : surface.tiles) {
            const std::int64_t tx = std::int64_t{key.tx} + tdx;
            const std::int64_t ty = std::int64_t{key.ty} + tdy;
            constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min() >> 8;
            constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max() >> 8;
            if (tx < lo || tx > hi || ty < lo || ty > hi) continue;
            out.tiles.emplace(raster::TileKey{static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)}, tile);
        }
        return out;
    }
    for (const auto& [key, tile] : surface.tiles) {
        const geom::Rect src = raster::tile_square(key);
        const std::int64_t x0 = std::int64_t{src.x0} + dx, y0 = std::int64_t{src.y0} + dy;
        const std::int64_t x1 = std::int64_t{src.x1} + dx, y1 = std::int64_t{src.y1} + dy;
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        const geom::Rect dst{static_cast<std::int32_t>(std::clamp(x0, lo, hi)),
                             static_cast<std::int32_t>(std::clamp(y0, lo, hi)),
                             static_cast<std::int32_t>(std::clamp(x1, lo, hi)),
                             static_cast<std::int32_t>(std::clamp(y1, lo, hi))};
        if (dst.is_empty()) continue;
        const geom::Rect read{static_cast<std::int32_t>(dst.x0 - std::int64_t{dx}),
                              static_cast<std::int32_t>(dst.y0 - std::int64_t{dy}),
                              static_cast<std::int32_t>(dst.x1 - std::int64_t{dx}),
                              static_cast<std::int32_t>(dst.y1 - std::int64_t{dy})};
        out.write_interleaved(dst, surface.read_interleaved(read));
    }
    out.prune_default_tiles();
    return out;
}

std::expected<std::pair<raster::Surface, raster::Surface>, CommandError> lift_floating_pixels(
    const doc::Document& document, doc::LayerId layer_id) {
    if (!document.selection) return std::unexpected(CommandError::failed("no selection"));
    const doc::Layer* layer = document.layer(layer_id);
    if (!layer) return std::unexpected(CommandError::no_such_layer(layer_id));
    const auto* raster = layer->content_as<doc::RasterContent>();
    if (!raster) return std::unexpected(CommandError::failed("the layer has no pixels to move"));
    raster::Surface remaining = raster->surface;
    if (!remaining.format.alpha) remaining = remaining.convert(with_alpha(remaining.format));
    raster::Surface floating(remaining.format);
    const raster::Surface& selection = *document.selection;
    const geom::Rect r = selection.content_bounds().intersect(raster->surface.content_bounds());
    if (r.is_empty()) return std::pair{std::move(remaining), std::move(floating)};
    std::vector<float> a = remaining.read_f32(r);
    std::vector<float> b = a;
    const std::size_t n = remaining.channel_count();  // colour channels + alpha
    const std::size_t w = static_cast<std::size_t>(r.width());
    const std::vector<float> coverage = compose::first_channel_values(selection, r.x0, r.y0, w, 0, a.size() / n);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        const float s = coverage[i];
        float* pa = &a[i * n];
        float* pb = &b[i * n];
        if (s <= 0) {
            for (std::size_t c = 0; c < n; ++c) pb[c] = 0;
        } else {
            pb[n - 1] *= s;
        }
        pa[n - 1] *= (1 - s);
    }
    remaining.write_f32(r, a);
    floating.write_f32(r, b);
    remaining.prune_default_tiles();
    floating.prune_default_tiles();
    return std::pair{std::move(remaining), std::move(floating)};
}

std::expected<doc::Document, CommandError> drop_floating_pixels(const FloatingPiece& piece,
                                                                const doc::Document& document, std::int32_t dx,
                                                                std::int32_t dy) {
    doc::Document copy = document;
    const doc::Layer* layer = copy.layer(piece.layer);
    if (!layer) return std::unexpected(CommandError::no_such_layer(piece.layer));
    if (!layer->is_raster()) return std::unexpected(CommandError::failed("the layer has no pixels to move"));
    raster::Surface result = piece.remaining;
    const raster::Surface moved = offset_surface(piece.floating, dx, dy);
    const geom::Rect r = moved.content_bounds();
    if (!r.is_empty()) {
        std::vector<float> dst = result.read_f32(r);
        const std::vector<float> src = moved.read_f32(r);
        const std::size_t n = result.channel_count();
        for (std::size_t i = 0; i + n <= dst.size(); i += n) {
            const float c = src[i + n - 1];
            const float d = dst[i + n - 1];
            const float e = d * (1 - c) + c;
            if (e > 0) {
                for (std::size_t k = 0; k + 1 < n; ++k) dst[i + k] = (dst[i + k] * d * (1 - c) + src[i + k] * c) / e;
            }
            dst[i + n - 1] = e;
        }
        result.write_f32(r, dst);
        result.prune_default_tiles();
    }
    copy.edit_layer(piece.layer, [&](doc::Layer& l) { l.content_as<doc::RasterContent>()->surface = std::move(result); });
    return copy;
}

CommandResult commit_floating_selection(Engine& engine) {
    DocState* d = engine.active();
    if (!d || !d->floating_is_current()) {
        if (d) d->floating.reset();
        return Json{{"dropped", false}};
    }
    const FloatingState state = std::move(*d->floating);
    d->floating.reset();
    if (state.dx == 0 && state.dy == 0) return Json{{"dropped", true}, {"offset", {0, 0}}};
    auto dropped = drop_floating_pixels(*state.piece, d->doc(), state.dx, state.dy);
    if (!dropped) return std::unexpected(std::move(dropped.error()));
    if (dropped->selection) dropped->selection = offset_surface(*dropped->selection, state.dx, state.dy);
    commit_document_edit(engine, *d, std::move(*dropped), d->active_layer, "Move Selected Pixels");
    return Json{{"dropped", true}, {"offset", {state.dx, state.dy}}};
}

std::expected<void, std::string> can_float_selection(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d) return std::unexpected(std::string("no document"));
    if (d->floating_is_current()) return {};
    if (!d->doc().selection) return std::unexpected(std::string("there is no selection"));
    const doc::Layer* layer = d->active();
    if (!layer) return std::unexpected(std::string("no active layer"));
    if (!layer->is_raster()) return std::unexpected(std::string("the active layer has no pixels to move"));
    const doc::Locks locks = d->doc().locks_of(layer->id);
    if (locks.position || locks.all) return std::unexpected(fmt::format("layer \"{}\" is locked", layer->name));
    return {};
}

CommandResult run_select_float(Engine& engine, const Json& params) {
    const std::int32_t dx = offset_param(params, "dx");
    const std::int32_t dy = offset_param(params, "dy");
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    if (!d->floating_is_current()) {
        if (!d->active_layer) return std::unexpected(CommandError::failed("no active layer"));
        auto lifted = lift_floating_pixels(d->doc(), *d->active_layer);
        if (!lifted) return std::unexpected(std::move(lifted.error()));
        auto piece = std::make_shared<FloatingPiece>();
        piece->layer = *d->active_layer;
        piece->remaining = std::move(lifted->first);
        piece->floating = std::move(lifted->second);
        d->floating = FloatingState{std::move(piece), *d->active_layer, 0, 0, d->revision};
    }
    d->floating->dx = saturating_add(d->floating->dx, dx);
    d->floating->dy = saturating_add(d->floating->dy, dy);
    return Json{{"layer", d->floating->layer}, {"offset", {d->floating->dx, d->floating->dy}}};
}

CommandResult run_select_drop(Engine& engine, const Json&) { return commit_floating_selection(engine); }

}  // namespace lf::engine
