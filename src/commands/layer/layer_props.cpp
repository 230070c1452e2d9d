#include "commands/layer/layer_props.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/layer_param.h"
#include "commands/layer/layer_tree_ops.h"
#include "engine/params.h"

namespace lf::commands {

namespace {

constexpr std::string_view kCommand = "layer.setProps";

CommandError invalid(std::string message) { return CommandError::invalid_params(std::string(kCommand), std::move(message)); }

std::string label_for(const Json& params) {
    if (!params.is_object() || !params.contains("visible")) return "Layer Properties";
    for (const auto& [key, value] : params.items()) {
        if (key != "layer" && key != "visible" && key != "coalesce") return "Layer Properties";
    }
    return "Layer Visibility";
}

// Only the layer's own look changes: nothing that reaches the layers around it.
bool is_simple_edit(const Json& params) {
    static constexpr std::string_view reaching[] = {"clipped", "channels", "knockout", "blendClipped",
                                                    "blendInterior", "maskHidesEffects", "vectorMaskHidesEffects"};
    if (!params.is_object()) return true;
    return std::none_of(std::begin(reaching), std::end(reaching), [&](std::string_view k) { return params.contains(k); });
}

float clamped_unit(const Json& v) {
    const double x = v.get<double>();
    if (std::isnan(x)) return 0.0f;
    return static_cast<float>(std::clamp(x, 0.0, 1.0));
}

void set_flag(const Json& params, std::string_view key, bool& field) {
    if (const Json& v = json_member(params, key); v.is_boolean()) field = v.get<bool>();
}

// The keys in their fixed order; the first faulty one is the error.
std::expected<void, CommandError> apply_props(doc::Layer& layer, const Json& params) {
    if (const Json& v = json_member(params, "name"); v.is_string()) layer.name = v.get<std::string>();
    set_flag(params, "visible", layer.visible);
    if (const Json& v = json_member(params, "opacity"); v.is_number()) layer.opacity = clamped_unit(v);
    if (const Json& v = json_member(params, "fill"); v.is_number()) layer.fill_opacity = clamped_unit(v);
    if (const Json& v = json_member(params, "blend"); v.is_string()) {
        const auto& name = v.get_ref<const std::string&>();
        const auto mode = parse_blend_mode(name);
        if (!mode) return std::unexpected(invalid(fmt::format("unknown blend mode `{}`", name)));
        layer.blend = *mode;
    }
    set_flag(params, "clipped", layer.clipped);
    set_flag(params, "locked", layer.locks.all);
    if (const Json& v = json_member(params, "channels"); v.is_array()) {
        std::uint32_t excluded = 0;
        for (std::size_t i = 0; i < v.size() && i < 32; ++i) {
            if (v[i].is_boolean() && !v[i].get<bool>()) excluded |= 1u << i;
        }
        layer.excluded_channels = excluded;
    }
    set_flag(params, "blendClipped", layer.blend_clipped);
    set_flag(params, "blendInterior", layer.blend_interior);
    set_flag(params, "maskHidesEffects", layer.mask_hides_effects);
    set_flag(params, "vectorMaskHidesEffects", layer.vector_mask_hides_effects);
    if (params.is_object() && params.contains("color")) {
        const Json& v = params["color"];
        if (!v.is_string()) return std::unexpected(invalid("`color` must be a string"));
        const auto& name = v.get_ref<const std::string&>();
        const auto label = doc::parse_label_color(name);
        if (!label) {
            return std::unexpected(
                invalid(fmt::format("unknown color `{}` (none, red, orange, yellow, green, blue, violet, gray)", name)));
        }
        layer.label = *label;
    }
    if (const Json& v = json_member(params, "knockout"); v.is_string()) {
        const auto& name = v.get_ref<const std::string&>();
        if (name == "none") layer.knockout = doc::Knockout::None;
        else if (name == "shallow") layer.knockout = doc::Knockout::Shallow;
        else if (name == "deep") layer.knockout = doc::Knockout::Deep;
        else return std::unexpected(invalid(fmt::format("unknown knockout `{}` (none, shallow, deep)", name)));
    }
    if (const Json& v = json_member(params, "locks"); v.is_object()) {
        // nlohmann keeps object keys sorted, which is the order they apply in.
        for (const auto& [key, value] : v.items()) {
            const bool on = value.is_boolean() && value.get<bool>();
            if (key == "transparency") layer.locks.transparency = on;
            else if (key == "pixels") layer.locks.pixels = on;
            else if (key == "position") layer.locks.position = on;
            else if (key == "artboard") layer.locks.artboard = on;
            else if (key == "all") layer.locks.all = on;
            else return std::unexpected(invalid(fmt::format("unknown lock `{}`", key)));
        }
    }
    return {};
}

}  // namespace

CommandResult run_set_layer_props(Engine& engine, const Json& params) {
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    const std::string label = label_for(params);
    const bool simple = is_simple_edit(params);
    doc::Document copy = d->doc();
    const auto path = copy.layer_path(*id);
    if (!path) return std::unexpected(CommandError::no_such_layer(*id));
    std::expected<void, CommandError> applied;
    copy.edit_layer_at(*path, [&](doc::Layer& layer) { applied = apply_props(layer, params); });
    if (!applied) return std::unexpected(std::move(applied.error()));
    const std::shared_ptr<const doc::Document> previous = d->document;
    commit_document_edit(engine, *d, std::move(copy), d->active_layer, label);
    if (simple) {
        const doc::LayerId ids[] = {*id};
        d->dirty_region = changed_region_of_layers(*previous, d->doc(), ids);
    }
    return Json(nullptr);
}

}  // namespace lf::commands
