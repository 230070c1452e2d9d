#include "commands/adjust/auto_adjust.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/clear_pixels.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "compose/layer_pixels.h"
#include "engine/surfaces.h"

namespace lf::commands {

namespace {

std::uint64_t total_of(const Histogram& h) {
    std::uint64_t t = 0;
    for (auto c : h) t += c;
    return t;
}

float median_of(const Histogram& h) {
    const std::uint64_t total = total_of(h);
    if (total == 0) return 0;
    std::uint64_t run = 0;
    for (int i = 0; i < 256; ++i) {
        run += h[static_cast<std::size_t>(i)];
        if (2 * run >= total) return static_cast<float>(i) / 255.0f;
    }
    return 1;
}

std::array<Histogram, 3> sample(const raster::Surface& s, const geom::Rect& area) {
    std::array<Histogram, 3> out{};
    if (area.is_empty()) return out;
    const std::uint64_t w = static_cast<std::uint64_t>(area.width()), h = static_cast<std::uint64_t>(area.height());
    const std::uint64_t ratio = std::max<std::uint64_t>(1, (w * h) / 4'000'000);
    std::uint64_t step = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(ratio)));
    while (step * step > ratio) --step;
    while ((step + 1) * (step + 1) <= ratio) ++step;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
    for (std::int64_t y = area.y0; y < area.y1; y += static_cast<std::int64_t>(step)) {
        const auto yi = static_cast<std::int32_t>(y);
        s.to_rgba8({area.x0, yi, area.x1, yi + 1}, row);
        for (std::size_t x = 0; x < row.size(); x += static_cast<std::size_t>(step)) {
            const std::uint32_t p = row[x];
            if ((p >> 24) == 0) continue;
            ++out[0][p & 255];
            ++out[1][(p >> 8) & 255];
            ++out[2][(p >> 16) & 255];
        }
    }
    return out;
}

}  // namespace

std::pair<int, int> black_white_points(const Histogram& h) {
    const std::uint64_t total = total_of(h);
    if (total == 0) return {0, 255};
    const auto threshold = static_cast<std::uint64_t>(std::floor(static_cast<double>(total) * 0.001));
    int low = -1;
    std::uint64_t run = 0;
    for (int i = 0; i <= 253; ++i) {
        run += h[static_cast<std::size_t>(i)];
        if (run > threshold) {
            low = i;
            break;
        }
    }
    if (low < 0) return {254, 255};
    run = 0;
    for (int j = 255; j >= low + 2; --j) {
        run += h[static_cast<std::size_t>(j)];
        if (run > threshold) return {low, j};
    }
    return {low, low + 1};
}

doc::Levels auto_levels(std::string_view mode, const std::array<Histogram, 3>& rgb) {
    doc::Levels levels;
    levels.space = doc::ChannelSpace::Rgb;
    std::array<std::pair<int, int>, 3> points{};
    if (mode == "contrast") {
        Histogram all{};
        for (const Histogram& h : rgb)
            for (std::size_t i = 0; i < 256; ++i) all[i] += h[i];
        points.fill(black_white_points(all));
    } else {
        for (std::size_t c = 0; c < 3; ++c) points[c] = black_white_points(rgb[c]);
    }
    std::array<float, 3> gammas{1, 1, 1};
    if (mode == "color") {
        const std::array<float, 3> medians{median_of(rgb[0]), median_of(rgb[1]), median_of(rgb[2])};
        const float target = (medians[0] + medians[1] + medians[2]) / 3.0f;
        for (std::size_t c = 0; c < 3; ++c) {
            const float lo = static_cast<float>(points[c].first) / 255.0f;
            const float range = std::max(static_cast<float>(points[c].second) / 255.0f - lo, 0.001f);
            const float m = std::clamp((medians[c] - lo) / range, 0.02f, 0.98f);
            const float t = std::clamp((target - lo) / range, 0.02f, 0.98f);
            gammas[c] = std::clamp(std::log(m) / std::log(t), 0.1f, 9.99f);
        }
    }
    for (std::size_t c = 0; c < 3; ++c) {
        levels.per_channel[c] = {static_cast<float>(points[c].first) / 255.0f, static_cast<float>(points[c].second) / 255.0f,
                                 gammas[c], 0.0f, 1.0f};
    }
    return levels;
}

CommandResult run_auto_adjust(Engine& engine, std::string_view mode) {
    DocState* state = engine.active();
    if (!state || !state->active_layer) return std::unexpected(CommandError::failed("no active layer"));
    const doc::LayerId id = *state->active_layer;
    const doc::Document& current = state->doc();
    const doc::Layer* layer = current.layer(id);
    const raster::Surface* source = layer ? layer_content_surface(*layer) : nullptr;
    if (!source) return std::unexpected(CommandError::failed("the active layer has no pixels"));
    const doc::Levels levels = auto_levels(mode, sample(*source, selection_area(current)));

    doc::Document copy = current;
    const auto path = copy.layer_path(id);
    if (!path || !copy.layer_at(*path)->is_raster()) return std::unexpected(CommandError::no_such_layer(id));
    // Like every destructive pixel edit, a pixel- or all-locked layer is left alone.
    if (const doc::Locks locks = copy.inherited_locks(*path); locks.pixels || locks.all) {
        return std::unexpected(CommandError::failed(
            fmt::format("Could not complete your request because the layer \"{}\" is locked", copy.layer_at(*path)->name)));
    }
    // Editing a layer leaves the document's selection where it is.
    const raster::Surface* selection = copy.selection ? &*copy.selection : nullptr;
    const color::ColorMode doc_mode = copy.mode;
    copy.edit_layer_at(*path, [&](doc::Layer& l) {
        raster::Surface& s = l.content_as<doc::RasterContent>()->surface;
        compose::apply_adjustment_to_layer_pixels(s, doc::Adjustment(levels), selection, doc_mode);
        s.prune_default_tiles();
    });
    const std::string label = mode == "contrast" ? "Auto Contrast" : mode == "color" ? "Auto Color" : "Auto Tone";
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, label);
    return Json(nullptr);
}

CommandResult run_auto_tone(Engine& engine, const Json&) { return run_auto_adjust(engine, "tone"); }
CommandResult run_auto_contrast(Engine& engine, const Json&) { return run_auto_adjust(engine, "contrast"); }
CommandResult run_auto_color(Engine& engine, const Json&) { return run_auto_adjust(engine, "color"); }

}  // namespace lf::commands
