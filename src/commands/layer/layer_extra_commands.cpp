#include "commands/layer/layer_extra_commands.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "commands/layer/layer_merge.h"
#include "engine/layer_param.h"
#include "commands/session/session_commands.h"

namespace lf::commands {

namespace {

using Availability = std::expected<void, std::string>;

Availability refuse(std::string why) { return std::unexpected(std::move(why)); }

bool has_key(const Json& params, std::string_view key) { return params.is_object() && params.contains(key); }

// Removes the matching layers of `list` and, in the groups that stay, of
// their children; the number removed.
std::size_t remove_matching(doc::LayerList& list, const std::function<bool(const doc::Layer&)>& test, std::size_t level) {
    std::size_t removed = 0;
    for (std::size_t i = list.size(); i-- > 0;) {
        if (test(list[i])) {
            list.erase(i);
            ++removed;
        }
    }
    if (level >= doc::kMaxWalkLevel) return removed;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_group()) continue;
        // Look first, so that groups with nothing to remove stay shared.
        bool any = false;
        for (const doc::Layer& child : list[i].children()) any = any || test(child) || child.is_group();
        if (!any) continue;
        list.edit(i, [&](doc::Layer& group) {
            group.edit_children([&](doc::LayerList& children) { removed += remove_matching(children, test, level + 1); });
        });
    }
    return removed;
}

bool empty_at(const doc::Layer& layer, std::size_t level) {
    if (const auto* r = layer.content_as<doc::RasterContent>()) {
        return r->surface.content_bounds().is_empty() && !layer.mask && layer.effects.items.empty();
    }
    if (const auto* g = layer.content_as<doc::GroupContent>()) {
        if (level >= doc::kMaxWalkLevel) return false;
        return std::all_of(g->children.begin(), g->children.end(),
                           [&](const doc::Layer& c) { return empty_at(c, level + 1); });
    }
    return false;
}

std::optional<std::string_view> kind_name(const doc::Layer& layer) {
    if (layer.content_as<doc::FillContent>()) return "fill";
    if (layer.content_as<doc::TextContent>()) return "type";
    if (layer.content_as<doc::ShapeContent>()) return "shape";
    if (layer.content_as<doc::SmartContent>()) return "smart";
    return std::nullopt;
}

// PSD blocks that describe generated content and go when it becomes pixels.
bool is_generated_content_block(const doc::PsdBlock& block) {
    static constexpr std::string_view keys[] = {"SoLE", "PlLd", "SoLd", "GdFl", "PtFl", "SoCo"};
    const std::string_view key(reinterpret_cast<const char*>(block.key.data()), block.key.size());
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

}  // namespace

// ---- availability ------------------------------------------------------------------------------

Availability needs_active_layer_via_engine(const Engine& engine) {
    auto layer = engine.active_layer();
    if (!layer) return refuse(layer.error());
    return {};
}

Availability needs_active_layer_mask(const Engine& engine) {
    auto layer = engine.active_layer();
    if (!layer) return refuse(layer.error());
    if (!(*layer)->mask) return refuse("the active layer has no layer mask");
    return {};
}

Availability needs_copied_layer_style(const Engine& engine) {
    auto layer = engine.active_layer();
    if (!layer) return refuse(layer.error());
    if (!engine.copied_layer_style) return refuse("no layer style has been copied");
    return {};
}

Availability needs_active_group(const Engine& engine) {
    auto layer = engine.active_layer();
    if (!layer) return refuse(layer.error());
    if (!(*layer)->is_group()) return refuse("the active layer is not a group");
    return {};
}

Availability needs_background_layer(const Engine& engine) {
    const DocState* d = engine.active();
    if (!d) return refuse("no document open");
    if (!d->doc().background_layer()) return refuse("the document has no Background layer");
    return {};
}

// ---- shared bodies ---------------------------------------------------------------------------------

bool is_empty_layer(const doc::Layer& layer) { return empty_at(layer, 0); }

CommandResult delete_layers_where(Engine& engine, std::string label, const std::function<bool(const doc::Layer&)>& test) {
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    const std::size_t removed = remove_matching(copy.layers, test, 0);
    if (copy.layers.empty()) return std::unexpected(CommandError::failed("a document must keep at least one layer"));
    std::optional<doc::LayerId> active = d->active_layer;
    if (!active || !copy.layer(*active)) active = copy.layers.back().id;
    commit_document_edit(engine, *d, std::move(copy), active, std::move(label));
    return Json{{"deleted", removed}};
}

CommandResult set_all_effects_visible(Engine& engine, std::string label, bool visible) {
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    for (const doc::LayerEntry& e : d->doc().layer_index_paths()) {
        if (e.layer->effects.items.empty() || e.layer->effects.enabled == visible) continue;
        copy.edit_layer_at(e.path, [&](doc::Layer& layer) { layer.effects.enabled = visible; });
    }
    commit_document_edit(engine, *d, std::move(copy), d->active_layer, std::move(label));
    return Json(nullptr);
}

CommandResult run_toggle_mask_flag(Engine& engine, const Json& params, std::string_view flag) {
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    const bool enabled_flag = flag == "enabled";
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    const doc::Layer* layer = copy.layer(*id);
    if (!layer || !layer->mask) return std::unexpected(CommandError::failed("the layer has no layer mask"));
    const bool current = enabled_flag ? layer->mask->enabled : layer->mask->linked;
    const Json& given = json_member(params, flag);
    const bool value = given.is_boolean() ? given.get<bool>() : !current;
    copy.edit_layer(*id, [&](doc::Layer& l) { (enabled_flag ? l.mask->enabled : l.mask->linked) = value; });
    commit_document_edit(engine, *d, std::move(copy), d->active_layer,
                         enabled_flag ? "Enable/Disable Layer Mask" : "Link/Unlink Layer Mask");
    return Json{{std::string(flag), value}};
}

CommandResult run_show_hide_layers(Engine& engine, const Json& params, bool visible) {
    DocState* d = engine.active();
    if (d && !has_key(params, "layer")) {
        const std::vector<doc::LayerId> selected = d->selected_layers_in_order();
        if (selected.size() > 1) {
            doc::Document copy = d->doc();
            for (doc::LayerId id : selected) {
                if (!copy.edit_layer(id, [&](doc::Layer& l) { l.visible = visible; })) {
                    return std::unexpected(CommandError::no_such_layer(id));
                }
            }
            commit_document_edit(engine, *d, std::move(copy), d->active_layer, visible ? "Show Layers" : "Hide Layers");
            return Json(nullptr);
        }
    }
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    if (!copy.edit_layer(*id, [&](doc::Layer& l) { l.visible = visible; })) {
        return std::unexpected(CommandError::no_such_layer(*id));
    }
    commit_document_edit(engine, *d, std::move(copy), d->active_layer, visible ? "Show Layer" : "Hide Layer");
    return Json(nullptr);
}

std::expected<bool, CommandError> rasterize_layer(Engine& engine, doc::LayerId id, std::optional<std::string_view> kind,
                                                  const std::string& coalesce_key) {
    DocState* d = engine.active();
    if (!d) return false;
    const doc::Layer* found = d->doc().layer(id);
    if (!found) return false;
    const auto name = kind_name(*found);
    if (!name || (kind && *kind != *name)) return false;
    if (*name == "type" || *name == "shape") {
        auto r = engine.execute_and_wait(*name == "type" ? "type.rasterize" : "layer.rasterize.shape",
                                         Json{{"layer", id}, {"coalesce", coalesce_key}});
        if (!r) return std::unexpected(std::move(r.error()));
        return true;
    }
    doc::Document copy = d->doc();
    // The content alone: nothing of the layer's own appearance is baked in,
    // since the layer keeps it.
    doc::Layer render = *found;
    render.mask.reset();
    render.vector_mask.reset();
    render.effects = doc::Effects{};
    render.opacity = 1;
    render.fill_opacity = 1;
    render.visible = true;
    render.clipped = false;
    render.blend = color::BlendMode::Normal;
    render.blend_if = doc::BlendIf{};
    render.excluded_channels = 0;
    render.knockout = doc::Knockout::None;
    doc::Document scratch = copy;
    scratch.layers = doc::LayerList{std::move(render)};
    const geom::Rect canvas{0, 0, std::max(copy.size.width, 0), std::max(copy.size.height, 0)};
    raster::Surface pixels =
        composite_into_surface(scratch, canvas, layer_pixel_format(copy.mode, copy.depth), false);
    copy.edit_layer(id, [&](doc::Layer& layer) {
        layer.content = doc::RasterContent{std::move(pixels)};
        layer.fill_cache.reset();
        std::erase_if(layer.psd_blocks, is_generated_content_block);
    });
    const std::optional<std::string> outer = engine.coalesce;
    engine.coalesce = coalesce_key;
    commit_document_edit(engine, *d, std::move(copy), d->active_layer,
                         *name == "fill" ? "Rasterize Fill Content" : "Rasterize Smart Object");
    engine.coalesce = outer;
    return true;
}

CommandResult run_rasterize(Engine& engine, const Json& params, std::optional<std::string_view> kind) {
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    const DocState* d = engine.active();
    const std::string key = fmt::format("rasterize#{}", d ? d->revision : 0);
    auto done = rasterize_layer(engine, *id, kind, key);
    if (!done) return std::unexpected(std::move(done.error()));
    if (*done) return Json{{"layer", *id}};
    if (kind) return std::unexpected(CommandError::failed(fmt::format("the layer is not a {} layer", *kind)));
    return std::unexpected(CommandError::failed("the layer has nothing to rasterize"));
}

// ---- run operations ------------------------------------------------------------------------------------

CommandResult run_layer_from_background(Engine& engine, const Json&) {
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    const doc::Layer* bg = copy.background_layer();
    if (!bg) return std::unexpected(CommandError::failed("the document has no Background layer"));
    const doc::LayerId id = bg->id;
    copy.edit_layer_at(std::vector<std::size_t>{0}, [](doc::Layer& layer) {
        layer.name = "Layer 0";
        layer.locks.transparency = false;
        layer.locks.position = false;
    });
    commit_document_edit(engine, *d, std::move(copy), id, "Layer From Background");
    return Json{{"layer", id}};
}

CommandResult run_copy_layer_style(Engine& engine, const Json& params) {
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    const DocState* d = engine.active();
    const doc::Layer* layer = d ? d->doc().layer(*id) : nullptr;
    if (!layer) return std::unexpected(CommandError::no_such_layer(*id));
    engine.copied_layer_style = CopiedLayerStyle{layer->effects, layer->blend, layer->fill_opacity};
    return Json(nullptr);
}

CommandResult run_paste_layer_style(Engine& engine, const Json& params) {
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    if (!engine.copied_layer_style) return std::unexpected(CommandError::failed("no layer style has been copied"));
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    const CopiedLayerStyle& style = *engine.copied_layer_style;
    if (!copy.edit_layer(*id, [&](doc::Layer& layer) {
            layer.effects = style.effects;
            layer.blend = style.blend;
            layer.fill_opacity = style.fill_opacity;
        })) {
        return std::unexpected(CommandError::no_such_layer(*id));
    }
    commit_document_edit(engine, *d, std::move(copy), d->active_layer, "Paste Layer Style");
    return Json(nullptr);
}

CommandResult run_hide_all_effects(Engine& engine, const Json&) {
    return set_all_effects_visible(engine, "Hide All Effects", false);
}
CommandResult run_show_all_effects(Engine& engine, const Json&) {
    return set_all_effects_visible(engine, "Show All Effects", true);
}
CommandResult run_layer_mask_enabled(Engine& engine, const Json& params) {
    return run_toggle_mask_flag(engine, params, "enabled");
}
CommandResult run_layer_mask_linked(Engine& engine, const Json& params) {
    return run_toggle_mask_flag(engine, params, "linked");
}
CommandResult run_rasterize_layer(Engine& engine, const Json& params) { return run_rasterize(engine, params, std::nullopt); }
CommandResult run_rasterize_type(Engine& engine, const Json& params) { return run_rasterize(engine, params, "type"); }
CommandResult run_rasterize_fill_content(Engine& engine, const Json& params) {
    return run_rasterize(engine, params, "fill");
}
CommandResult run_rasterize_smart_object(Engine& engine, const Json& params) {
    return run_rasterize(engine, params, "smart");
}

CommandResult run_rasterize_all_layers(Engine& engine, const Json&) {
    const DocState* d = engine.active();
    if (!d) return Json{{"rasterized", 0}};
    const std::string key = fmt::format("rasterizeAll#{}", d->revision);
    std::vector<doc::LayerId> ids;
    for (const doc::LayerEntry& e : d->doc().layer_index_paths()) ids.push_back(e.layer->id);
    std::size_t count = 0;
    for (doc::LayerId id : ids) {
        auto done = rasterize_layer(engine, id, std::nullopt, key);
        if (!done) return std::unexpected(std::move(done.error()));
        if (*done) ++count;
    }
    return Json{{"rasterized", count}};
}

CommandResult run_delete_hidden_layers(Engine& engine, const Json&) {
    return delete_layers_where(engine, "Delete Hidden Layers", [](const doc::Layer& l) { return !l.visible; });
}
CommandResult run_delete_all_empty_layers(Engine& engine, const Json&) {
    return delete_layers_where(engine, "Delete All Empty Layers", is_empty_layer);
}
CommandResult run_hide_layers(Engine& engine, const Json& params) { return run_show_hide_layers(engine, params, false); }
CommandResult run_show_layers(Engine& engine, const Json& params) { return run_show_hide_layers(engine, params, true); }

}  // namespace lf::commands
