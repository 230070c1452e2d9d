#include "commands/layer/layer_create.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/layer_param.h"
#include "commands/layer/layer_tree_ops.h"
#include "commands/session/session_commands.h"

namespace lf::commands {

namespace {

bool has_key(const Json& params, std::string_view key) { return params.is_object() && params.contains(key); }

// The `name` parameter when it is text (empty text included), else the
// document's next free "<base> n".
std::string name_param_or_unique(const Json& params, const doc::Document& document, std::string_view base) {
    const Json& name = json_member(params, "name");
    if (name.is_string()) return name.get<std::string>();
    return document.unique_layer_name(base);
}

// A deep copy with fresh ids, named "<name> copy".
doc::Layer copy_of(const doc::Layer& source) {
    doc::Layer copy = source;
    copy.assign_new_ids();
    copy.name += " copy";
    return copy;
}

CommandResult insert_new_layer(Engine& engine, doc::Layer layer, std::string label) {
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    const doc::LayerId id = copy.insert_layer(d->active_layer, std::move(layer));
    commit_document_edit(engine, *d, std::move(copy), id, std::move(label));
    return Json{{"layer", id}};
}

}  // namespace

doc::Layer new_pixel_layer(const doc::Document& document, std::string name) {
    return doc::Layer::create(std::move(name),
                              doc::RasterContent{raster::Surface(layer_pixel_format(document.mode, document.depth))});
}

doc::Layer new_group_layer(std::string name) {
    doc::Layer group = doc::Layer::create_group(std::move(name));
    group.blend = color::BlendMode::PassThrough;
    return group;
}

CommandResult run_new_layer(Engine& engine, const Json& params) {
    const DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    return insert_new_layer(engine, new_pixel_layer(d->doc(), name_param_or_unique(params, d->doc(), "Layer")),
                            "New Layer");
}

CommandResult run_new_group(Engine& engine, const Json& params) {
    const DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    return insert_new_layer(engine, new_group_layer(name_param_or_unique(params, d->doc(), "Group")), "New Group");
}

CommandResult run_duplicate_layer(Engine& engine, const Json& params) {
    if (const DocState* d = engine.active(); d && !has_key(params, "layer") && d->selected_layers_in_order().size() > 1) {
        return duplicate_selected_layers(engine);
    }
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    const doc::Layer* source = copy.layer(*id);
    if (!source) return std::unexpected(CommandError::no_such_layer(*id));
    doc::Layer duplicate = copy_of(*source);
    if (copy.background_layer() == source) duplicate.locks = doc::Locks{};
    const doc::LayerId new_id = copy.insert_layer(*id, std::move(duplicate));
    commit_document_edit(engine, *d, std::move(copy), new_id, "Duplicate Layer");
    return Json{{"layer", new_id}};
}

CommandResult run_delete_layer(Engine& engine, const Json& params) {
    if (const DocState* d = engine.active(); d && !has_key(params, "layer") && d->selected_layers_in_order().size() > 1) {
        return delete_selected_layers(engine);
    }
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    const std::optional<doc::Layer> removed = copy.remove_layer(*id);
    if (!removed) return std::unexpected(CommandError::no_such_layer(*id));
    std::optional<doc::LayerId> active = d->active_layer;
    if (active && subtree_contains(*removed, *active)) {
        active = copy.layers.empty() ? std::nullopt : std::optional<doc::LayerId>(copy.layers.back().id);
    }
    commit_document_edit(engine, *d, std::move(copy), active, "Delete Layer");
    return Json(nullptr);
}

CommandResult duplicate_selected_layers(Engine& engine) {
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    const std::vector<doc::LayerId> selected = d->selected_layers_in_order();
    doc::Document copy = d->doc();
    const std::vector<doc::LayerId> roots = outermost_layer_ids(copy, selected);
    std::vector<doc::LayerId> copies;
    std::optional<doc::LayerId> active;
    for (doc::LayerId id : roots) {
        const doc::Layer* source = copy.layer(id);
        if (!source) return std::unexpected(CommandError::no_such_layer(id));
        const doc::LayerId new_id = copy.insert_layer(id, copy_of(*source));
        copies.push_back(new_id);
        if (d->active_layer == id) active = new_id;
    }
    if (!active && !copies.empty()) active = copies.back();
    commit_document_edit(engine, *d, std::move(copy), active, "Duplicate Layers");
    set_layer_selection(engine, copies, active);
    return Json{{"layers", copies}};
}

CommandResult delete_selected_layers(Engine& engine) {
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    const std::vector<doc::LayerId> selected = d->selected_layers_in_order();
    doc::Document copy = d->doc();
    const std::vector<doc::LayerId> roots = outermost_layer_ids(copy, selected);
    // The layer that becomes active: the nearest unselected layer before the
    // first removed one in document order.
    std::optional<doc::LayerId> candidate;
    if (!roots.empty()) {
        const std::unordered_set<doc::LayerId> in_selection(selected.begin(), selected.end());
        std::vector<doc::LayerId> order;
        copy.walk([&](const doc::LayerEntry& e) {
            order.push_back(e.layer->id);
            return true;
        });
        const auto first = std::find(order.begin(), order.end(), roots.front());
        for (auto it = first; it != order.begin();) {
            --it;
            if (!in_selection.contains(*it)) {
                candidate = *it;
                break;
            }
        }
    }
    for (doc::LayerId id : roots) {
        if (!copy.remove_layer(id)) return std::unexpected(CommandError::no_such_layer(id));
    }
    if (copy.layers.empty()) return std::unexpected(CommandError::failed("a document must keep at least one layer"));
    std::optional<doc::LayerId> active = copy.layers.back().id;
    if (candidate && copy.layer(*candidate)) active = candidate;
    commit_document_edit(engine, *d, std::move(copy), active, "Delete Layers");
    return Json{{"deleted", selected.size()}};
}

CommandResult run_group_layers(Engine& engine, const Json& params) {
    std::vector<doc::LayerId> targets;
    if (const auto id = json_index(json_member(params, "layer"))) {
        targets.push_back(static_cast<doc::LayerId>(*id));
    } else if (const DocState* d = engine.active()) {
        targets = d->selected_layers_in_order();
    }
    if (targets.empty()) return std::unexpected(CommandError::failed("no layer selected"));
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    const std::string name = name_param_or_unique(params, copy, "Group");
    const std::vector<doc::LayerId> roots = outermost_layer_ids(copy, targets);
    if (roots.empty()) return std::unexpected(CommandError::no_such_layer(targets.front()));
    const doc::LayerId group_id = copy.insert_layer(roots.back(), new_group_layer(name));
    std::vector<doc::Layer> members;
    for (doc::LayerId id : roots) {
        std::optional<doc::Layer> removed = copy.remove_layer(id);
        if (!removed) return std::unexpected(CommandError::no_such_layer(id));
        members.push_back(std::move(*removed));
    }
    copy.edit_layer(group_id, [&](doc::Layer& group) {
        group.edit_children([&](doc::LayerList& children) {
            for (auto& m : members) children.push_back(std::move(m));
        });
    });
    if (copy.max_group_depth() > doc::kMaxGroupDepth) {
        return std::unexpected(CommandError::failed(
            fmt::format("{} would nest layers deeper than {} groups", "Group Layers", doc::kMaxGroupDepth)));
    }
    commit_document_edit(engine, *d, std::move(copy), group_id, "Group Layers", group_id);
    set_layer_selection(engine, {group_id}, group_id);
    return Json{{"layer", group_id}};
}

std::expected<void, std::string> needs_selected_layer(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d || d->selected_layers_in_order().empty()) return std::unexpected(std::string("no layer selected"));
    return {};
}

}  // namespace lf::commands
