#include "commands/comps/layer_comps.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/commit.h"
#include "engine/engine.h"
#include "commands/layer/layer_moves.h"
#include "commands/session/session_commands.h"

namespace lf::commands {

namespace {

std::unexpected<std::string> refuse(std::string why) { return std::unexpected(std::move(why)); }

// Where a comp sees a layer: its pixels, an artboard's rectangle, a cached raster.
geom::Rect comp_bounds(const doc::Layer& l) {
    if (const auto* r = l.content_as<doc::RasterContent>()) return r->surface.content_bounds();
    if (const auto* g = l.content_as<doc::GroupContent>()) return g->artboard ? g->artboard->rect : geom::Rect{};
    if (const raster::Surface* cache = l.cached_raster()) return cache->content_bounds();
    return {};
}

const doc::LayerComp* find_comp(const doc::Document& d, std::uint32_t id) {
    for (const doc::LayerComp& c : d.layer_comps) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

}  // namespace

void apply_layer_comp_states(doc::Document& d, const doc::LayerComp& comp, bool force) {
    const color::PixelFormat format = layer_pixel_format(d.mode, d.depth);
    const geom::Rect canvas = d.canvas_rect();
    std::vector<doc::LayerId> ids;
    d.walk([&](const doc::LayerEntry& e) {
        ids.push_back(e.layer->id);
        return true;
    });
    for (doc::LayerId id : ids) {
        const auto state = std::find_if(comp.states.begin(), comp.states.end(),
                                        [&](const doc::CompState& s) { return s.layer == id; });
        if (state == comp.states.end()) continue;
        d.edit_layer(id, [&](doc::Layer& l) {
            if ((comp.apply_position || force) && state->position) {
                const geom::Rect b = comp_bounds(l);
                if (!b.is_empty()) {
                    const std::int64_t dx = std::int64_t{(*state->position)[0]} - b.x0;
                    const std::int64_t dy = std::int64_t{(*state->position)[1]} - b.y0;
                    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
                    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
                    if ((dx != 0 || dy != 0) && dx >= lo && dx <= hi && dy >= lo && dy <= hi) {
                        translate_layer_by(l, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy));
                        translate_layer_vectors(format, canvas, l, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy));
                    }
                }
            }
            if (comp.apply_visibility || force) l.visible = state->visible;
            if (comp.apply_appearance || force) {
                l.blend = state->appearance.blend;
                l.opacity = state->appearance.opacity;
                l.fill_opacity = state->appearance.fill_opacity;
                l.effects = state->appearance.effects;
            }
        });
    }
}

std::expected<void, std::string> needs_layer_comps(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d) return refuse("no document open");
    if (d->doc().layer_comps.empty()) return refuse("the document has no layer comps");
    return {};
}

std::expected<void, std::string> needs_last_document_state(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d) return refuse("no document open");
    if (!d->doc().last_document_state) return refuse("no comp has been applied over the document state");
    return {};
}

CommandResult apply_layer_comp(Engine& engine, std::uint32_t id) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    const doc::LayerComp* found = find_comp(copy, id);
    if (!found) return std::unexpected(CommandError::failed(fmt::format("no layer comp with id {}", id)));
    const doc::LayerComp comp = *found;
    if (!(copy.last_applied_comp && find_comp(copy, *copy.last_applied_comp))) {
        doc::LayerComp last;
        last.id = 0;
        last.name = "Last Document State";
        last.states = copy.capture_comp_states();
        copy.last_document_state = std::move(last);
    }
    apply_layer_comp_states(copy, comp, false);
    copy.last_applied_comp = id;
    const std::size_t missing = comp.missing_layers(copy).size();
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, "Apply Layer Comp");
    return Json{{"comp", id}, {"missingLayers", missing}};
}

CommandResult step_layer_comp(Engine& engine, int direction) {
    const DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    const auto& comps = state->doc().layer_comps;
    if (comps.empty()) return std::unexpected(CommandError::failed("the document has no layer comps"));
    const auto count = static_cast<std::int64_t>(comps.size());
    std::int64_t at = direction > 0 ? 0 : count - 1;
    if (const auto last = state->doc().last_applied_comp) {
        const auto it = std::find_if(comps.begin(), comps.end(), [&](const doc::LayerComp& c) { return c.id == *last; });
        if (it != comps.end()) at = (((it - comps.begin()) + direction) % count + count) % count;
    }
    return apply_layer_comp(engine, comps[static_cast<std::size_t>(at)].id);
}

CommandResult run_list_layer_comps(Engine& engine, const Json&) {
    const DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    const doc::Document& d = state->doc();
    Json comps = Json::array();
    for (const doc::LayerComp& c : d.layer_comps) {
        comps.push_back(Json{{"appearance", c.apply_appearance},
                             {"comment", c.comment},
                             {"id", c.id},
                             {"layers", c.states.size()},
                             {"missingLayers", c.missing_layers(d).size()},
                             {"name", c.name},
                             {"position", c.apply_position},
                             {"visibility", c.apply_visibility}});
    }
    return Json{{"comps", std::move(comps)},
                {"hasLastDocumentState", d.last_document_state.has_value()},
                {"lastApplied", d.last_applied_comp ? Json(*d.last_applied_comp) : Json(nullptr)}};
}

CommandResult run_next_layer_comp(Engine& engine, const Json&) { return step_layer_comp(engine, +1); }

CommandResult run_restore_last_document_state(Engine& engine, const Json&) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    if (!copy.last_document_state) return std::unexpected(CommandError::failed("no Last Document State"));
    const doc::LayerComp last = *copy.last_document_state;
    apply_layer_comp_states(copy, last, true);
    copy.last_applied_comp.reset();
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, "Restore Last Document State");
    return Json(nullptr);
}

}  // namespace lf::commands
