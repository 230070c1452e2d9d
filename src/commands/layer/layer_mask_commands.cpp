#include "commands/layer/layer_mask_commands.h"

#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/layer_param.h"

namespace lf::commands {

namespace {

CommandResult set_clipped(Engine& engine, const Json& params, bool clipped, std::string label) {
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    if (!copy.edit_layer(*id, [&](doc::Layer& layer) { layer.clipped = clipped; })) {
        return std::unexpected(CommandError::no_such_layer(*id));
    }
    commit_document_edit(engine, *d, std::move(copy), d->active_layer, std::move(label));
    return Json(nullptr);
}

}  // namespace

CommandResult set_layer_mask(Engine& engine, const Json& params, std::string label, std::optional<doc::LayerMask> mask) {
    auto id = layer_param_or_active(engine, params);
    if (!id) return std::unexpected(std::move(id.error()));
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = d->doc();
    if (!copy.layer(*id)) return std::unexpected(CommandError::no_such_layer(*id));
    if (mask) {
        if (const doc::Layer* bg = copy.background_layer(); bg && bg->id == *id) {
            copy.edit_layer_at(std::vector<std::size_t>{0}, [](doc::Layer& layer) {
                layer.name = "Layer 0";
                layer.locks.transparency = false;
                layer.locks.position = false;
            });
        }
    }
    copy.edit_layer(*id, [&](doc::Layer& layer) { layer.mask = std::move(mask); });
    commit_document_edit(engine, *d, std::move(copy), d->active_layer, std::move(label));
    return Json(nullptr);
}

CommandResult run_create_clipping_mask(Engine& engine, const Json& params) {
    return set_clipped(engine, params, true, "Create Clipping Mask");
}

CommandResult run_release_clipping_mask(Engine& engine, const Json& params) {
    return set_clipped(engine, params, false, "Release Clipping Mask");
}

CommandResult run_layer_mask_reveal_all(Engine& engine, const Json& params) {
    return set_layer_mask(engine, params, "Add Layer Mask", doc::LayerMask::reveal_all());
}

CommandResult run_layer_mask_hide_all(Engine& engine, const Json& params) {
    return set_layer_mask(engine, params, "Add Layer Mask", doc::LayerMask::hide_all());
}

CommandResult run_layer_mask_reveal_selection(Engine& engine, const Json& params) {
    const DocState* d = engine.active();
    if (!d || !d->doc().selection) return std::unexpected(CommandError::failed("no selection"));
    doc::LayerMask mask;
    mask.surface = *d->doc().selection;
    return set_layer_mask(engine, params, "Add Layer Mask", std::move(mask));
}

CommandResult run_layer_mask_delete(Engine& engine, const Json& params) {
    return set_layer_mask(engine, params, "Delete Layer Mask", std::nullopt);
}

}  // namespace lf::commands
