#include "commands/select/selection_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "color/pixel_format.h"
#include "commands/select/pixel_selection.h"
#include "engine/clear_pixels.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/layer_param.h"
#include "engine/params.h"
#include "ops/select/feather_mask.h"
#include "ops/select/selection_mask.h"

namespace lf::commands {

namespace {

raster::Surface empty_selection() { return raster::Surface(color::kGray8); }

// A selection that selects nothing is no selection.
std::optional<raster::Surface> unless_empty(raster::Surface s) {
    s.prune_default_tiles();
    if (s.content_bounds().is_empty()) return std::nullopt;
    return s;
}

// Commits a change of the selection alone: the canvas has nothing to recomposite.
CommandResult commit_selection(Engine& engine, DocState& state, doc::Document copy, std::string label) {
    commit_document_edit(engine, state, std::move(copy), state.active_layer, std::move(label));
    state.dirty_region = geom::Rect{};
    return Json(nullptr);
}


// The marquee as a mask over the canvas-clipped rectangle.
raster::Surface marquee_mask(const Marquee& m, const geom::Rect& canvas) {
    raster::Surface mask = empty_selection();
    const geom::Rect clip = m.rect.intersect(canvas);
    if (clip.is_empty()) return mask;
    if (!m.ellipse) {
        const float one = 1;
        mask.fill_rect(clip, std::span<const float>(&one, 1));
        return mask;
    }
    const double x0 = m.rect.x0, y0 = m.rect.y0, x1 = m.rect.x1, y1 = m.rect.y1;
    const double cx = (x0 + x1) * 0.5, cy = (y0 + y1) * 0.5;
    const double rx = x1 > x0 ? (x1 - x0) * 0.5 : 0, ry = y1 > y0 ? (y1 - y0) * 0.5 : 0;
    const auto inside = [&](double px, double py) {
        const double u = (px - cx) / rx, v = (py - cy) / ry;
        return u * u + v * v <= 1.0;
    };
    static constexpr double kOffsets[4] = {0.125, 0.375, 0.625, 0.875};
    const std::size_t w = static_cast<std::size_t>(std::int64_t{clip.x1} - clip.x0);
    std::vector<float> row(w);
    for (std::int32_t i = clip.y0; i < clip.y1; ++i) {
        bool any = false;
        for (std::size_t k = 0; k < w; ++k) {
            const double j = static_cast<double>(clip.x0) + static_cast<double>(k), y = i;
            float value = 0;
            if (!m.anti_alias) {
                value = inside(j + 0.5, y + 0.5) ? 1.0f : 0.0f;
            } else if (inside(j, y) && inside(j + 1, y) && inside(j, y + 1) && inside(j + 1, y + 1)) {
                value = 1;
            } else {
                int n = 0;
                for (double oy : kOffsets)
                    for (double ox : kOffsets) n += inside(j + ox, y + oy) ? 1 : 0;
                value = static_cast<float>(n) / 16.0f;
            }
            row[k] = value;
            any = any || value > 0;
        }
        if (any) mask.write_f32({clip.x0, i, clip.x1, i + 1}, row);
    }
    mask.prune_default_tiles();
    return mask;
}

}  // namespace

std::expected<void, std::string> needs_selection(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d || !d->doc().selection) return std::unexpected(std::string("no selection"));
    return {};
}

std::optional<raster::Surface> last_selection_in_history(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d || d->doc().selection) return std::nullopt;
    const auto& states = d->history.undo_states;
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        if (it->document && it->document->selection) return *it->document->selection;
    }
    return std::nullopt;
}

std::expected<void, std::string> needs_selection_to_restore(const Engine& engine) {
    if (!engine.active()) return std::unexpected(std::string("no document open"));
    if (!last_selection_in_history(engine)) return std::unexpected(std::string("there is no selection to restore"));
    return {};
}

CommandResult apply_marquee_selection(Engine& engine, std::string label, const Marquee& m) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    const geom::Rect canvas = copy.canvas_rect();
    raster::Surface mask = marquee_mask(m, canvas);
    const int mode = m.mode == "add" ? 1 : m.mode == "subtract" ? 2 : m.mode == "intersect" ? 3 : 0;

    if (m.feather > 0) {
        // Feathered over the marquee's reach only, then merged like every
        // selection mask.
        const geom::Rect area =
            ops::select::grown_rect(mask.content_bounds(), ops::select::feather_margin(m.feather)).intersect(canvas);
        if (auto room = check_selection_memory(area, 16); !room) return std::unexpected(std::move(room.error()));
        const std::vector<float> fresh = ops::select::feather_mask(
            mask.read_f32(area), static_cast<std::size_t>(area.width()), static_cast<std::size_t>(area.height()),
            m.feather);
        copy.selection = merged_selection(copy, area, fresh, static_cast<ops::select::SelectionMode>(mode));
    } else if (!copy.selection || mode == 0) {
        copy.selection = unless_empty(std::move(mask));
    } else {
        // Outside both masks every mode gives 0: combine over their bounds only.
        const raster::Surface& old = *copy.selection;
        const geom::Rect area = old.content_bounds().unite(mask.content_bounds()).intersect(canvas);
        raster::Surface out = empty_selection();
        if (!area.is_empty()) {
            std::vector<float> c = old.read_f32(area);
            const std::vector<float> n = mask.read_f32(area);
            for (std::size_t i = 0; i < c.size(); ++i) {
                switch (mode) {
                    case 1: c[i] = std::max(c[i], n[i]); break;
                    case 2: c[i] = (1 - n[i]) * c[i]; break;
                    default: c[i] = std::min(c[i], n[i]); break;
                }
            }
            out.write_f32(area, c);
        }
        copy.selection = unless_empty(std::move(out));
    }
    return commit_selection(engine, *state, std::move(copy), std::move(label));
}

CommandResult run_select_all(Engine& engine, const Json&) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    raster::Surface s = empty_selection();
    const float one = 1;
    if (!copy.canvas_rect().is_empty()) s.fill_rect(copy.canvas_rect(), std::span<const float>(&one, 1));
    copy.selection = std::move(s);
    return commit_selection(engine, *state, std::move(copy), "Select All");
}

CommandResult run_deselect(Engine& engine, const Json&) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    copy.selection.reset();
    return commit_selection(engine, *state, std::move(copy), "Deselect");
}

CommandResult run_select_inverse(Engine& engine, const Json&) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    const geom::Rect canvas = copy.canvas_rect();
    raster::Surface out = empty_selection();
    if (!canvas.is_empty()) {
        std::vector<float> v = copy.selection ? copy.selection->read_f32(canvas) : empty_selection().read_f32(canvas);
        for (float& x : v) x = 1 - x;
        out.write_f32(canvas, v);
        out.prune_default_tiles();
    }
    // Kept even when it selects nothing.
    copy.selection = std::move(out);
    return commit_selection(engine, *state, std::move(copy), "Inverse");
}

CommandResult run_select_rect(Engine& engine, const Json& params) {
    std::array<std::int32_t, 4> v{};
    static constexpr std::array<std::string_view, 4> kKeys{"x", "y", "width", "height"};
    for (std::size_t i = 0; i < 4; ++i) {
        auto r = param_opt_i32("select.rect", params, kKeys[i]);
        if (!r) return std::unexpected(std::move(r.error()));
        if (!*r) return std::unexpected(CommandError::invalid_params("select.rect", fmt::format("missing `{}`", kKeys[i])));
        v[i] = **r;
    }
    const auto extend = [](std::int32_t at, std::int32_t size) {
        const std::int64_t end = std::int64_t{at} + std::max(size, 0);
        return static_cast<std::int32_t>(std::min<std::int64_t>(end, std::numeric_limits<std::int32_t>::max()));
    };
    Marquee m;
    m.rect = {v[0], v[1], extend(v[0], v[2]), extend(v[1], v[3])};
    if (const Json& mode = json_member(params, "mode"); mode.is_string()) m.mode = mode.get<std::string>();
    if (const Json& e = json_member(params, "ellipse"); e.is_boolean()) m.ellipse = e.get<bool>();
    if (const Json& a = json_member(params, "antiAlias"); a.is_boolean()) m.anti_alias = a.get<bool>();
    if (const Json& f = json_member(params, "feather"); f.is_number()) {
        const double d = f.get<double>();
        m.feather = std::isnan(d) ? 0.0f : static_cast<float>(std::clamp(d, 0.0, 1000.0));
    }
    return apply_marquee_selection(engine, m.ellipse ? "Elliptical Marquee" : "Rectangular Marquee", m);
}

CommandResult run_edit_clear(Engine& engine, const Json& params) {
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    if (auto ok = clear_selected_pixels(copy, *id, engine.tools.background); !ok) return std::unexpected(std::move(ok.error()));
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, "Clear", *id);
    return Json(nullptr);
}

CommandResult run_reselect(Engine& engine, const Json&) {
    std::optional<raster::Surface> selection = last_selection_in_history(engine);
    if (!selection) return std::unexpected(CommandError::failed("there is no selection to restore"));
    DocState* state = engine.active();
    doc::Document copy = state->doc();
    copy.selection = std::move(selection);
    commit_selection(engine, *state, std::move(copy), "Reselect");
    return Json{{"selected", true}};
}

}  // namespace lf::commands
