#include "engine/commit.h"

#include "engine/engine.h"
#include "engine/targets.h"

namespace lf::engine {

void commit_document_edit(Engine& engine, DocState& state, doc::Document edited,
                          std::optional<doc::LayerId> active_layer, std::string label,
                          std::optional<doc::LayerId> restrict_layer) {
    std::shared_ptr<const doc::Document> previous = state.document;
    if (engine.edit_channel) {
        const std::optional<doc::LayerId> layer = restrict_layer ? restrict_layer : state.active_layer;
        if (layer) restrict_edit_to_channel(*previous, edited, *layer, *engine.edit_channel);
    }
    state.document = std::make_shared<const doc::Document>(std::move(edited));
    state.active_layer = active_layer;
    state.normalize_selection();
    state.clamp_channel_targets();
    const bool merge = engine.coalesce && state.coalesce_key && *engine.coalesce == *state.coalesce_key &&
                       state.history.can_undo();
    if (merge) {
        state.history.current_selection = state.selection_snapshot();
    } else {
        state.push_history(std::move(label), std::move(previous), state.selection_snapshot());
        state.history.trim_to_memory_budget(state.document);
    }
    state.coalesce_key = engine.coalesce;
    ++state.revision;
    state.dirty_region.reset();
}

}  // namespace lf::engine
