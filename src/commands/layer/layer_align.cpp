#include "commands/layer/layer_align.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/saturate.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "commands/layer/layer_links.h"
#include "commands/layer/layer_moves.h"
#include "commands/layer/layer_tree_ops.h"

namespace lf::commands {

namespace {

constexpr std::array<std::string_view, 6> kEdges{"topEdges",  "verticalCenters",   "bottomEdges",
                                                 "leftEdges", "horizontalCenters", "rightEdges"};

struct Item {
    doc::LayerId id;
    geom::Rect rect;
};

bool vertical_edge(std::size_t edge) { return edge < 3; }

// The doubled coordinate of an edge, so that centres stay whole numbers.
std::int64_t doubled(const geom::Rect& r, std::size_t edge) {
    switch (edge) {
        case 0: return 2 * std::int64_t{r.y0};
        case 1: return std::int64_t{r.y0} + r.y1;
        case 2: return 2 * std::int64_t{r.y1};
        case 3: return 2 * std::int64_t{r.x0};
        case 4: return std::int64_t{r.x0} + r.x1;
        default: return 2 * std::int64_t{r.x1};
    }
}

std::optional<std::size_t> edge_index(std::string_view name) {
    const auto it = std::find(kEdges.begin(), kEdges.end(), name);
    if (it == kEdges.end()) return std::nullopt;
    return static_cast<std::size_t>(it - kEdges.begin());
}

std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::vector<Item> layers_with_bounds(const doc::Document& d, const std::vector<doc::LayerId>& ids) {
    std::vector<Item> out;
    for (doc::LayerId id : outermost_layer_ids(d, ids)) {
        const doc::Layer* l = d.layer(id);
        if (!l) continue;
        if (const auto r = layer_pixel_bounds(*l)) out.push_back({id, *r});
    }
    return out;
}

// The item's move and the same move for every layer linked to it.
void emit(const doc::Document& d, std::vector<LayerMove>& moves, doc::LayerId id, std::int32_t dx, std::int32_t dy) {
    for (doc::LayerId m : expand_with_linked_layers(d, {id})) moves.push_back({m, dx, dy});
}

// The first move of each layer, without layers nested in another moved layer.
std::vector<LayerMove> dedupe_layer_moves(const doc::Document& d, const std::vector<LayerMove>& moves) {
    std::vector<LayerMove> first;
    for (const LayerMove& m : moves) {
        if (std::none_of(first.begin(), first.end(), [&](const LayerMove& f) { return f.layer == m.layer; })) first.push_back(m);
    }
    std::vector<doc::LayerId> ids;
    for (const LayerMove& m : first) ids.push_back(m.layer);
    const std::vector<doc::LayerId> outer = outermost_layer_ids(d, ids);
    std::vector<LayerMove> out;
    for (const LayerMove& m : first) {
        if (std::find(outer.begin(), outer.end(), m.layer) != outer.end()) out.push_back(m);
    }
    return out;
}

CommandResult commit_moves(Engine& engine, DocState& state, doc::Document copy, const std::vector<LayerMove>& raw,
                           std::string label) {
    const std::vector<LayerMove> moves = dedupe_layer_moves(copy, raw);
    if (auto ok = apply_layer_moves(copy, moves); !ok) return std::unexpected(std::move(ok.error()));
    const auto moved = std::count_if(moves.begin(), moves.end(), [](const LayerMove& m) { return m.dx != 0 || m.dy != 0; });
    commit_document_edit(engine, state, std::move(copy), state.active_layer, std::move(label));
    return Json{{"moved", moved}};
}

}  // namespace

CommandResult run_align_layers(Engine& engine, const Json& params, std::string_view edge_name) {
    const std::string cmd = fmt::format("layer.align.{}", edge_name);
    const auto edge = edge_index(edge_name);
    if (!edge) return std::unexpected(CommandError::invalid_params(cmd, "unknown edge"));
    DocState* state = engine.active();
    const std::vector<doc::LayerId> selected = state ? state->selected_layers_in_order() : std::vector<doc::LayerId>{};
    const Json& to_value = json_member(params, "to");
    const std::string to = to_value.is_string() ? to_value.get<std::string>() : std::string("auto");
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    const std::vector<Item> items = layers_with_bounds(copy, selected);
    if (items.empty()) return std::unexpected(CommandError::failed("the selected layers have no content to align"));
    geom::Rect layers_union;
    for (const Item& it : items) layers_union = layers_union.unite(it.rect);
    const auto selection_bounds = [&] { return copy.selection ? copy.selection->content_bounds() : geom::Rect{}; };
    geom::Rect reference;
    if (to == "canvas") {
        reference = copy.canvas_rect();
    } else if (to == "selection") {
        if (!copy.selection) return std::unexpected(CommandError::failed("there is no selection to align to"));
        reference = selection_bounds();
    } else if (to == "layers") {
        reference = layers_union;
    } else if (to == "auto") {
        if (selected.size() == 1) reference = copy.selection ? selection_bounds() : copy.canvas_rect();
        else reference = layers_union;
    } else {
        return std::unexpected(
            CommandError::invalid_params(cmd, fmt::format("`to` must be auto|layers|selection|canvas, not `{}`", to)));
    }
    if (reference.is_empty()) return std::unexpected(CommandError::failed("nothing to align to"));
    const std::int64_t target = doubled(reference, *edge);
    std::vector<LayerMove> moves;
    for (const Item& it : items) {
        const std::int64_t diff = target - doubled(it.rect, *edge);
        const std::int32_t offset = clamp32(diff >= 0 ? diff / 2 : -((-diff + 1) / 2));
        emit(copy, moves, it.id, vertical_edge(*edge) ? 0 : offset, vertical_edge(*edge) ? offset : 0);
    }
    return commit_moves(engine, *state, std::move(copy), moves, "Align");
}

CommandResult run_distribute(Engine& engine, std::string_view kind) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    std::vector<Item> items = layers_with_bounds(copy, state->selected_layers_in_order());
    if (items.size() < 3) return std::unexpected(CommandError::failed("distributing needs three or more layers with content"));
    const bool gaps = kind == "horizontally" || kind == "vertically";
    const auto edge = edge_index(kind);
    if (!gaps && !edge) {
        return std::unexpected(CommandError::invalid_params("layer.distribute", fmt::format("unknown kind `{}`", kind)));
    }
    const bool vertical = gaps ? kind == "vertically" : vertical_edge(*edge);
    const std::size_t d = items.size();
    std::vector<std::int32_t> offsets(d);
    if (!gaps) {
        std::stable_sort(items.begin(), items.end(),
                         [&](const Item& a, const Item& b) { return doubled(a.rect, *edge) < doubled(b.rect, *edge); });
        const double m = static_cast<double>(doubled(items.front().rect, *edge));
        const double k = static_cast<double>(doubled(items.back().rect, *edge));
        for (std::size_t i = 0; i < d; ++i) {
            const double e = static_cast<double>(doubled(items[i].rect, *edge));
            const double target = (static_cast<double>(i) * (k - m)) / static_cast<double>(d - 1) + m;
            offsets[i] = saturating_round<std::int32_t>((target - e) * 0.5);
        }
    } else {
        const auto lo = [&](const Item& it) { return std::int64_t{vertical ? it.rect.y0 : it.rect.x0}; };
        const auto hi = [&](const Item& it) { return std::int64_t{vertical ? it.rect.y1 : it.rect.x1}; };
        std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            const std::int64_t sa = lo(a) + hi(a), sb = lo(b) + hi(b);
            if (sa != sb) return sa < sb;
            return lo(a) < lo(b);
        });
        const double start = static_cast<double>(lo(items.front()));
        const double end = static_cast<double>(hi(items.back()));
        double total = 0;
        for (const Item& it : items) total += static_cast<double>(hi(it) - lo(it));
        const double gap = (end - start - total) / static_cast<double>(d - 1);
        double p = start;
        for (std::size_t i = 0; i < d; ++i) {
            offsets[i] = clamp32(std::int64_t{saturating_round<std::int32_t>(p)} - lo(items[i]));
            p += static_cast<double>(hi(items[i]) - lo(items[i])) + gap;
        }
    }
    std::vector<LayerMove> moves;
    for (std::size_t i = 0; i < d; ++i) {
        emit(copy, moves, items[i].id, vertical ? 0 : offsets[i], vertical ? offsets[i] : 0);
    }
    return commit_moves(engine, *state, std::move(copy), moves, "Distribute");
}

CommandResult run_align_top_edges(Engine& e, const Json& p) { return run_align_layers(e, p, "topEdges"); }
CommandResult run_align_vertical_centers(Engine& e, const Json& p) { return run_align_layers(e, p, "verticalCenters"); }
CommandResult run_align_bottom_edges(Engine& e, const Json& p) { return run_align_layers(e, p, "bottomEdges"); }
CommandResult run_align_left_edges(Engine& e, const Json& p) { return run_align_layers(e, p, "leftEdges"); }
CommandResult run_align_horizontal_centers(Engine& e, const Json& p) { return run_align_layers(e, p, "horizontalCenters"); }
CommandResult run_align_right_edges(Engine& e, const Json& p) { return run_align_layers(e, p, "rightEdges"); }
CommandResult run_distribute_top_edges(Engine& e, const Json&) { return run_distribute(e, "topEdges"); }
CommandResult run_distribute_vertical_centers(Engine& e, const Json&) { return run_distribute(e, "verticalCenters"); }
CommandResult run_distribute_bottom_edges(Engine& e, const Json&) { return run_distribute(e, "bottomEdges"); }
CommandResult run_distribute_left_edges(Engine& e, const Json&) { return run_distribute(e, "leftEdges"); }
CommandResult run_distribute_horizontal_centers(Engine& e, const Json&) { return run_distribute(e, "horizontalCenters"); }
CommandResult run_distribute_right_edges(Engine& e, const Json&) { return run_distribute(e, "rightEdges"); }
CommandResult run_distribute_horizontally(Engine& e, const Json&) { return run_distribute(e, "horizontally"); }
CommandResult run_distribute_vertically(Engine& e, const Json&) { return run_distribute(e, "vertically"); }

}  // namespace lf::commands
