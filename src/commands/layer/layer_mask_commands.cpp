#include "commands/layer/layer_mask_commands.h"

#include "engine/commit.h"
#include "engine/engine.h"
#include "commands/params/layer_only.h"
#include "commands/select/selection_commands.h"
#include "commands/table.h"
#include "engine/preconditions.h"

namespace lf::commands {

namespace {

CommandResult set_clipped(Engine& engine, const Json& params, bool clipped, std::string label) {
    auto id = params::layer_or_active(clipped ? "layer.createClippingMask" : "layer.releaseClippingMask", engine, params);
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
    auto id = params::layer_or_active("layer.layerMask", engine, params);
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

std::vector<CommandDescriptor> layer_mask_commands() {
    const std::string& schema = params::layer_only_schema();
    const families::Row rows[] = {
        {.id = "layer.createClippingMask", .title = "Create Clipping Mask", .menu = "Layer", .shortcut = "Cmd+Alt+G",
         .schema = schema, .check = needs_active_layer, .run = run_create_clipping_mask},
        {.id = "layer.releaseClippingMask", .title = "Release Clipping Mask", .menu = "Layer", .schema = schema,
         .check = needs_active_layer, .run = run_release_clipping_mask},
        {.id = "layer.layerMask.revealAll", .title = "Reveal All", .menu = "Layer › Layer Mask", .schema = schema,
         .check = needs_active_layer, .run = run_layer_mask_reveal_all},
        {.id = "layer.layerMask.hideAll", .title = "Hide All", .menu = "Layer › Layer Mask", .schema = schema,
         .check = needs_active_layer, .run = run_layer_mask_hide_all},
        {.id = "layer.layerMask.revealSelection", .title = "Reveal Selection", .menu = "Layer › Layer Mask",
         .schema = schema, .check = needs_selection, .run = run_layer_mask_reveal_selection},
        {.id = "layer.layerMask.delete", .title = "Delete", .menu = "Layer › Layer Mask", .schema = schema,
         .check = needs_active_layer, .run = run_layer_mask_delete},
    };
    return families::build(rows);
}

}  // namespace lf::commands
