#include "engine/targets.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/registry.h"
#include "engine/surfaces.h"

namespace lf::engine {

bool command_takes_target(std::string_view id) {
    const CommandDescriptor* d = find_command(id);
    return d && d->traits.takes_target;
}

CommandTarget parse_target_param(const Json& params) {
    const Json& t = json_member(params, "target");
    if (t.is_string()) {
        const auto& s = t.get_ref<const std::string&>();
        if (s == "mask") return {TargetKind::Mask, 0};
        if (s == "quickMask") return {TargetKind::QuickMask, 0};
        return {};
    }
    if (t.is_object()) {
        if (const auto n = json_index(json_member(t, "channel"))) {
            return {TargetKind::Channel, static_cast<std::size_t>(*n)};
        }
    }
    return {};
}

bool target_is_mask(const Json& params) {
    const Json& t = json_member(params, "target");
    return t.is_string() && t.get_ref<const std::string&>() == "mask";
}

Json apply_default_target(const Engine& engine, std::string_view id, Json params) {
    const CommandDescriptor* d = find_command(id);
    return d ? apply_default_target(engine, *d, std::move(params)) : params;
}

Json apply_default_target(const Engine& engine, const CommandDescriptor& command, Json params) {
    if (!command.traits.takes_target) return params;
    if (!params.is_null() && !params.is_object()) return params;
    if (params.is_object() && params.contains("target")) return params;
    const DocState* d = engine.active();
    if (!d) return params;
    Json target;
    const auto& view = d->channel_view;
    if (const auto* a = std::get_if<AlphaTarget>(&view.target)) {
        if (a->index < d->doc().channels.size()) target = Json{{"channel", a->index}};
    } else if (std::holds_alternative<CompositeTarget>(view.target)) {
        if (d->doc().quick_mask) {
            target = "quickMask";
        } else if (view.layer_mask && d->active_layer && view.layer_mask->layer == *d->active_layer) {
            const doc::Layer* layer = d->active();
            if (layer && layer->mask) target = "mask";
        }
    }
    if (target.is_null()) return params;
    if (!params.is_object()) params = Json::object();
    params["target"] = std::move(target);
    return params;
}

std::optional<std::size_t> current_channel_target(const Engine& engine, std::string_view id, const Json& params) {
    const CommandDescriptor* d = find_command(id);
    return d ? current_channel_target(engine, *d, params) : std::nullopt;
}

std::optional<std::size_t> current_channel_target(const Engine& engine, const CommandDescriptor& command,
                                                  const Json& params) {
    if (!command.traits.takes_target) return std::nullopt;
    const CommandTarget t = parse_target_param(params);
    if (t.kind != TargetKind::Pixels) return std::nullopt;
    const DocState* d = engine.active();
    if (!d) return std::nullopt;
    if (const auto* c = std::get_if<ColorTarget>(&d->channel_view.target)) return c->index;
    return std::nullopt;
}

namespace {

std::expected<void, CommandError> check_layer_target(const doc::Document& document, const doc::IndexPath& path,
                                                     const doc::Layer& layer, bool mask) {
    if (mask) {
        if (!layer.mask) return std::unexpected(CommandError::failed("layer has no mask"));
        return {};
    }
    const doc::Locks locks = document.inherited_locks(path);
    if (locks.pixels || locks.all) {
        return std::unexpected(CommandError::failed(
            fmt::format("Could not complete your request because the layer \"{}\" is locked", layer.name)));
    }
    if (!layer.is_raster()) return std::unexpected(CommandError::failed("not a pixel layer"));
    return {};
}

}  // namespace

std::expected<const raster::Surface*, CommandError> resolve_layer_target(const doc::Document& document,
                                                                          doc::LayerId id, const Json& params) {
    const auto path = document.layer_path(id);
    const doc::Layer* layer = path ? document.layer_at(*path) : nullptr;
    if (!layer) return std::unexpected(CommandError::no_such_layer(id));
    const bool mask = target_is_mask(params);
    if (auto ok = check_layer_target(document, *path, *layer, mask); !ok) return std::unexpected(ok.error());
    if (mask) return &layer->mask->surface;
    return &layer->content_as<doc::RasterContent>()->surface;
}

std::expected<void, CommandError> edit_target_surface(doc::Document& document, std::optional<doc::LayerId> active_layer,
                                                      const Json& params,
                                                      const std::function<void(raster::Surface&, bool)>& fn) {
    const CommandTarget t = parse_target_param(params);
    if (t.kind == TargetKind::Channel) {
        if (t.channel >= document.channels.size()) {
            return std::unexpected(CommandError::failed(
                fmt::format("no alpha channel {} (document has {})", t.channel, document.channels.size())));
        }
        fn(document.channels[t.channel].surface, false);
        return {};
    }
    if (t.kind == TargetKind::QuickMask) {
        if (!document.quick_mask) return std::unexpected(CommandError::failed("not in Quick Mask mode"));
        fn(document.quick_mask->surface, false);
        return {};
    }
    if (!active_layer) return std::unexpected(CommandError::failed("no active layer"));
    const auto path = document.layer_path(*active_layer);
    const doc::Layer* layer = path ? document.layer_at(*path) : nullptr;
    if (!layer) return std::unexpected(CommandError::no_such_layer(*active_layer));
    const bool mask = t.kind == TargetKind::Mask;
    if (auto ok = check_layer_target(document, *path, *layer, mask); !ok) return ok;
    const bool preserve = !mask && document.inherited_locks(*path).transparency;
    document.edit_layer_at(*path, [&](doc::Layer& l) {
        if (mask) fn(l.mask->surface, false);
        else fn(l.content_as<doc::RasterContent>()->surface, preserve);
    });
    return {};
}

bool edit_layer_pixels(doc::Document& document, doc::LayerId id, const std::function<void(raster::Surface&)>& fn) {
    const doc::Layer* layer = document.layer(id);
    if (!layer || !layer->is_raster()) return false;
    return document.edit_layer(id, [&](doc::Layer& l) { fn(l.content_as<doc::RasterContent>()->surface); });
}

void restrict_edit_to_channel(const doc::Document& previous, doc::Document& edited, doc::LayerId layer, std::size_t k) {
    const doc::Layer* before_layer = previous.layer(layer);
    const raster::Surface* before = before_layer ? layer_content_surface(*before_layer) : nullptr;
    if (!before) return;
    const doc::Layer* after_layer = edited.layer(layer);
    if (!after_layer || !after_layer->is_raster()) return;
    if (!(after_layer->content_as<doc::RasterContent>()->surface.format == before->format)) return;
    const raster::Surface& after = after_layer->content_as<doc::RasterContent>()->surface;
    std::vector<raster::TileKey> changed;
    for (const auto& [key, tile] : after.tiles) {
        const auto it = before->tiles.find(key);
        if (it == before->tiles.end() || it->second != tile) changed.push_back(key);
    }
    for (const auto& [key, tile] : before->tiles) {
        if (!after.tiles.contains(key)) changed.push_back(key);
    }
    if (changed.empty()) return;
    const std::size_t channels = before->channel_count();
    const raster::Surface before_copy = *before;
    edited.edit_layer(layer, [&](doc::Layer& l) {
        raster::Surface& s = l.content_as<doc::RasterContent>()->surface;
        std::vector<float> a, b;
        for (const raster::TileKey key : changed) {
            const geom::Rect r = raster::tile_square(key);
            before_copy.read_f32_into(r, a);
            s.read_f32_into(r, b);
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (i % channels != k) b[i] = a[i];
            }
            s.write_f32(r, b);
        }
        s.prune_default_tiles();
    });
}

}  // namespace lf::engine
