#include "commands/session/fixed_entry_commands.h"

#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/inspect.h"
#include "engine/params.h"

namespace lf::commands {

CommandResult run_layer_style_clear(Engine& engine, const Json& params) {
    DocState* d = engine.active();
    std::optional<doc::LayerId> layer = layer_param(params);
    if (!layer) {
        if (!d || !d->active_layer) return std::unexpected(CommandError::failed("no active layer"));
        layer = d->active_layer;
    }
    if (!d) return std::unexpected(CommandError::no_active_document());
    if (!d->doc().layer(*layer)) return std::unexpected(CommandError::no_such_layer(*layer));
    doc::Document copy = d->doc();
    copy.edit_layer(*layer, [](doc::Layer& l) {
        l.effects.items.clear();
        l.effects.psd_raw.reset();
    });
    commit_document_edit(engine, *d, std::move(copy), d->active_layer, "Clear Layer Style");
    return Json(nullptr);
}

CommandResult run_channel_list(Engine& engine, const Json&) {
    const DocState* d = engine.active();
    if (!d) return Json(nullptr);
    return channel_list_json(engine, *d);
}

CommandResult run_channel_target_composite(Engine& engine, const Json&) {
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    d->channel_view.target = CompositeTarget{};
    d->channel_view.color_hidden.clear();
    d->clamp_channel_targets();
    d->view_change();
    return channel_list_json(engine, *d);
}

}  // namespace lf::commands
