#include "commands/layer/layer_links.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "engine/commit.h"
#include "engine/engine.h"

namespace lf::commands {

namespace {

std::unexpected<std::string> refuse(std::string why) { return std::unexpected(std::move(why)); }

std::vector<doc::LayerId> selected(const Engine& engine) {
    const DocState* d = engine.active();
    return d ? d->selected_layers_in_order() : std::vector<doc::LayerId>{};
}

// Every layer in depth-first order.
std::vector<const doc::Layer*> all_layers(const doc::Document& d) {
    std::vector<const doc::Layer*> out;
    d.walk([&](const doc::LayerEntry& e) {
        out.push_back(e.layer);
        return true;
    });
    return out;
}

}  // namespace

std::expected<void, CommandError> select_layer_range(Engine& engine, const std::vector<doc::LayerId>& ids,
                                                     std::optional<doc::LayerId> active,
                                                     std::optional<doc::LayerId> anchor) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    for (doc::LayerId id : ids) {
        if (!state->resolves(id)) return std::unexpected(CommandError::no_such_layer(id));
    }
    if (active && !state->resolves(*active)) return std::unexpected(CommandError::no_such_layer(*active));
    const std::optional<doc::LayerId> new_active = active ? active : ids.empty() ? std::nullopt : std::optional(ids.back());
    std::vector<doc::LayerId> list = ids;
    if (new_active && std::find(list.begin(), list.end(), *new_active) == list.end()) list.push_back(*new_active);
    state->selected_layers = std::move(list);
    state->active_layer = new_active;
    state->anchor_layer = anchor ? anchor : new_active;
    state->select_layers();
    state->view_change();
    state->dirty_region = geom::Rect{};
    return {};
}

std::vector<std::uint64_t> link_groups_of(const doc::Document& d, const std::vector<doc::LayerId>& ids) {
    std::set<std::uint64_t> groups;
    for (doc::LayerId id : ids) {
        if (const doc::Layer* l = d.layer(id); l && l->link_group) groups.insert(*l->link_group);
    }
    return {groups.begin(), groups.end()};
}

std::vector<doc::LayerId> expand_with_linked_layers(const doc::Document& d, const std::vector<doc::LayerId>& ids) {
    const std::vector<std::uint64_t> groups = link_groups_of(d, ids);
    if (groups.empty()) return ids;
    std::vector<doc::LayerId> out = ids;
    for (const doc::Layer* l : all_layers(d)) {
        if (!l->link_group || !std::binary_search(groups.begin(), groups.end(), *l->link_group)) continue;
        if (std::find(out.begin(), out.end(), l->id) == out.end()) out.push_back(l->id);
    }
    return out;
}

std::expected<void, std::string> needs_document_and_selected_layer(const Engine& engine) {
    if (!engine.active()) return refuse("no document open");
    if (selected(engine).empty()) return refuse("no layer selected");
    return {};
}

std::expected<void, std::string> needs_three_layers(const Engine& engine) {
    if (selected(engine).size() < 3) return refuse("select three or more layers to distribute");
    return {};
}

std::expected<void, std::string> needs_linkable_selection(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d) return refuse("no document open");
    const std::vector<doc::LayerId> ids = selected(engine);
    if (ids.empty()) return refuse("no layer selected");
    if (ids.size() == 1) {
        const doc::Layer* l = d->doc().layer(ids[0]);
        if (!l || !l->link_group) return refuse("select two or more layers to link");
    }
    return {};
}

std::expected<void, std::string> needs_linked_selection(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d) return refuse("no document open");
    if (link_groups_of(d->doc(), selected(engine)).empty()) return refuse("the selected layers are not linked");
    return {};
}

CommandResult run_select_all_layers(Engine& engine, const Json&) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    const doc::Document& d = state->doc();
    const doc::Layer* background = d.background_layer();
    std::vector<doc::LayerId> ids;
    for (const doc::Layer* l : all_layers(d)) {
        if (l != background) ids.push_back(l->id);
    }
    if (ids.empty()) return std::unexpected(CommandError::failed("there are no layers to select"));
    const bool keep = state->active_layer && std::find(ids.begin(), ids.end(), *state->active_layer) != ids.end();
    const doc::LayerId active = keep ? *state->active_layer : ids.back();
    if (auto ok = select_layer_range(engine, ids, active, active); !ok) return std::unexpected(std::move(ok.error()));
    return Json{{"selected", ids.size()}};
}

CommandResult run_deselect_layers(Engine& engine, const Json&) {
    if (auto ok = select_layer_range(engine, {}, std::nullopt, std::nullopt); !ok) return std::unexpected(std::move(ok.error()));
    DocState* state = engine.active();
    state->active_layer.reset();
    state->selected_layers.clear();
    return Json(nullptr);
}

CommandResult run_select_linked_layers(Engine& engine, const Json&) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    const doc::Document& d = state->doc();
    const std::vector<std::uint64_t> groups = link_groups_of(d, state->selected_layers_in_order());
    std::vector<doc::LayerId> ids;
    for (const doc::Layer* l : all_layers(d)) {
        if (l->link_group && std::binary_search(groups.begin(), groups.end(), *l->link_group)) ids.push_back(l->id);
    }
    std::optional<doc::LayerId> active;
    if (!ids.empty()) {
        const bool keep = state->active_layer && std::find(ids.begin(), ids.end(), *state->active_layer) != ids.end();
        active = keep ? *state->active_layer : ids.back();
    }
    if (auto ok = select_layer_range(engine, ids, active, active); !ok) return std::unexpected(std::move(ok.error()));
    return Json{{"selected", ids.size()}};
}

CommandResult run_link_layers(Engine& engine, const Json&) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    const std::vector<doc::LayerId> ids = state->selected_layers_in_order();
    std::vector<std::optional<std::uint64_t>> groups;
    for (doc::LayerId id : ids) {
        const doc::Layer* l = copy.layer(id);
        groups.push_back(l ? l->link_group : std::nullopt);
    }
    const bool one_group = !ids.empty() && std::all_of(groups.begin(), groups.end(), [&](const auto& g) {
        return g.has_value() && *g == *groups.front();
    });
    const bool link = !one_group;
    std::optional<std::uint64_t> number;
    if (link) {
        std::set<std::uint64_t> used;
        for (const doc::Layer* l : all_layers(copy)) {
            if (l->link_group) used.insert(*l->link_group);
        }
        if (used.empty()) {
            number = 1;
        } else if (*used.rbegin() != std::numeric_limits<std::uint64_t>::max()) {
            number = *used.rbegin() + 1;
        } else {
            std::uint64_t n = 1;
            while (used.contains(n)) ++n;
            number = n;
        }
    }
    for (doc::LayerId id : ids) {
        if (!copy.edit_layer(id, [&](doc::Layer& l) { l.link_group = number; })) {
            return std::unexpected(CommandError::no_such_layer(id));
        }
    }
    // A link group of one member is no link group.
    std::map<std::uint64_t, std::size_t> members;
    for (const doc::Layer* l : all_layers(copy)) {
        if (l->link_group) ++members[*l->link_group];
    }
    std::vector<doc::LayerId> lonely;
    for (const doc::Layer* l : all_layers(copy)) {
        if (l->link_group && members[*l->link_group] == 1) lonely.push_back(l->id);
    }
    for (doc::LayerId id : lonely) copy.edit_layer(id, [](doc::Layer& l) { l.link_group.reset(); });
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, "Link Layers");
    return Json{{"linked", link}};
}

}  // namespace lf::commands
