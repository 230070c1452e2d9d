// Magic Wand, Grow and Similar: masks that need the whole canvas's pixels, so
// each refuses before allocating more than the memory available.

#include <cmath>
#include <limits>

#include "commands/select/pixel_selection.h"
#include "color/convert.h"
#include "compose/composite.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/surfaces.h"
#include "ops/select/flood_fill.h"

namespace lf::commands {

namespace sel = ops::select;

namespace {

// The active layer's own pixels, when the wand samples that layer and it has them.
const raster::Surface* sampled_layer_surface(const DocState& state, bool sample_all_layers) {
    if (sample_all_layers || !state.active_layer) return nullptr;
    const doc::Layer* layer = state.doc().layer(*state.active_layer);
    return layer ? engine::layer_content_surface(*layer) : nullptr;
}

float number_or(const Json& params, std::string_view key, float fallback) {
    if (!params.is_object()) return fallback;
    const auto it = params.find(key);
    return it != params.end() && it->is_number() ? narrow_to_f32(it->get<double>()) : fallback;
}

bool flag_or(const Json& params, std::string_view key, bool fallback) {
    if (!params.is_object()) return fallback;
    const auto it = params.find(key);
    return it != params.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::int32_t pixel_coordinate(float v) {
    if (std::isnan(v)) return 0;
    const double f = std::floor(static_cast<double>(v));
    return static_cast<std::int32_t>(std::clamp(f, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                 static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

std::expected<std::vector<std::uint32_t>, CommandError> sample_canvas_rgba8(const Engine& engine, bool sample_all_layers) {
    const DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    const geom::Rect canvas = state->doc().canvas_rect();
    const raster::Surface* surface = sampled_layer_surface(*state, sample_all_layers);
    if (auto room = check_selection_memory(canvas, surface ? 8 : 24); !room) return std::unexpected(std::move(room.error()));
    std::vector<std::uint32_t> out(static_cast<std::size_t>(canvas.area()));
    if (surface) {
        // In bands of 256 rows, as the display reads it.
        for (std::int32_t y = canvas.y0; y < canvas.y1; y += 256) {
            const geom::Rect band{canvas.x0, y, canvas.x1, std::min(canvas.y1, y + 256)};
            surface->to_rgba8(band, std::span<std::uint32_t>(out).subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width()),
                                                                        static_cast<std::size_t>(band.area())));
        }
        return out;
    }
    const compose::RgbaF32Buffer image = compose::composite_document(state->doc(), canvas, 256);
    const auto pack = [](float v) {
        const float c = std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f;
        return static_cast<std::uint32_t>(c);
    };
    for (std::size_t i = 0; i < out.size() && i < image.pixels.size(); ++i) {
        const auto& p = image.pixels[i];
        out[i] = pack(p[0]) | pack(p[1]) << 8 | pack(p[2]) << 16 | pack(p[3]) << 24;
    }
    return out;
}

std::expected<std::vector<std::array<float, 4>>, CommandError> sample_canvas_rgba_f32(const Engine& engine,
                                                                                     bool sample_all_layers) {
    const DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    const geom::Rect canvas = state->doc().canvas_rect();
    // Samples, coverage, the grown mask and its work list.
    if (auto room = check_selection_memory(canvas, 40); !room) return std::unexpected(std::move(room.error()));
    if (const raster::Surface* surface = sampled_layer_surface(*state, sample_all_layers)) {
        std::vector<std::array<float, 4>> out(static_cast<std::size_t>(canvas.area()));
        surface->read_rgba_f32(canvas, out, color::pixel_to_srgb);
        return out;
    }
    compose::RgbaF32Buffer image = compose::composite_document(state->doc(), canvas, 256);
    return std::move(image.pixels);
}

CommandResult run_magic_wand(Engine& engine, const Json& params) {
    const std::int32_t x = pixel_coordinate(number_or(params, "x", 0));
    const std::int32_t y = pixel_coordinate(number_or(params, "y", 0));
    auto samples = sample_canvas_rgba8(engine, flag_or(params, "sampleAllLayers", false));
    if (!samples) return std::unexpected(std::move(samples.error()));
    const float tolerance = number_or(params, "tolerance", 32);
    const bool contiguous = flag_or(params, "contiguous", true), anti_alias = flag_or(params, "antiAlias", true);
    DocState* state = engine.active();
    doc::Document copy = state->doc();
    const std::optional<sel::MaskRegion> region =
        sel::flood_fill_mask(*samples, copy.canvas_rect(), x, y, tolerance, contiguous, anti_alias);
    copy.selection = sel::combine_selection_bytes(copy.selection, region ? &*region : nullptr, parse_selection_mode(params));
    const bool selected = copy.selection.has_value();
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, "Magic Wand");
    state->dirty_region = geom::Rect{};
    return Json{{"selected", selected}};
}

CommandResult run_grow_or_similar(Engine& engine, const Json& params, bool grow) {
    const float d = number_or(params, "tolerance", 32) / 255.0f;
    auto samples = sample_canvas_rgba_f32(engine, flag_or(params, "sampleAllLayers", false));
    if (!samples) return std::unexpected(std::move(samples.error()));
    const DocState* state = engine.active();
    const geom::Rect canvas = state->doc().canvas_rect();
    const std::vector<float> cov = sel::selection_coverage_in_rect(state->doc().selection, canvas);
    std::array<float, 4> lo, hi;
    lo.fill(std::numeric_limits<float>::infinity());
    hi.fill(-std::numeric_limits<float>::infinity());
    bool any = false;
    for (std::size_t i = 0; i < cov.size(); ++i) {
        if (!(cov[i] >= 0.5f)) continue;
        any = true;
        for (std::size_t c = 0; c < 4; ++c) {
            const float v = (*samples)[i][c];
            if (std::isnan(v)) continue;
            lo[c] = std::min(lo[c], v);
            hi[c] = std::max(hi[c], v);
        }
    }
    if (!any) return std::unexpected(CommandError::failed("selection is empty"));
    for (std::size_t c = 0; c < 4; ++c) {
        lo[c] = lo[c] - d - 0.000001f;
        hi[c] = hi[c] + d + 0.000001f;
    }
    const auto in_range = [&](std::size_t i) {
        for (std::size_t c = 0; c < 4; ++c) {
            const float v = (*samples)[i][c];
            if (!(v >= lo[c] && v <= hi[c])) return false;
        }
        return true;
    };
    const std::size_t w = static_cast<std::size_t>(canvas.width()), h = static_cast<std::size_t>(canvas.height());
    std::vector<float> mask(cov.size(), 0.0f);
    if (grow) {
        std::vector<std::size_t> queue;
        for (std::size_t i = 0; i < cov.size(); ++i)
            if (cov[i] >= 0.5f) {
                mask[i] = 1;
                queue.push_back(i);
            }
        while (!queue.empty()) {
            const std::size_t i = queue.back();
            queue.pop_back();
            const std::size_t x = i % w, y = i / w;
            const std::size_t next[4] = {x > 0 ? i - 1 : i, x + 1 < w ? i + 1 : i, y > 0 ? i - w : i, y + 1 < h ? i + w : i};
            for (std::size_t n : next)
                if (mask[n] == 0.0f && in_range(n)) {
                    mask[n] = 1;
                    queue.push_back(n);
                }
        }
    } else {
        for (std::size_t i = 0; i < cov.size(); ++i) mask[i] = cov[i] >= 0.5f || in_range(i) ? 1.0f : 0.0f;
    }
    return apply_selection_mask(engine, grow ? "Grow" : "Similar", canvas, mask, sel::SelectionMode::Replace);
}

CommandResult run_grow(Engine& engine, const Json& params) { return run_grow_or_similar(engine, params, true); }
CommandResult run_similar(Engine& engine, const Json& params) { return run_grow_or_similar(engine, params, false); }

}  // namespace lf::commands
