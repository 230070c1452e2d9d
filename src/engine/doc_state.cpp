#include "engine/doc_state.h"

#include <algorithm>
#include <unordered_set>

namespace lf::engine {

DocState DocState::open(doc::Document document, std::optional<std::string> file_path) {
    return open(std::make_shared<const doc::Document>(std::move(document)), std::move(file_path));
}

DocState DocState::open(std::shared_ptr<const doc::Document> document, std::optional<std::string> file_path) {
    DocState s;
    s.document = std::move(document);
    s.file_path = std::move(file_path);
    if (!s.document->layers.empty()) {
        const doc::LayerId top = s.document->layers.back().id;
        s.active_layer = top;
        s.anchor_layer = top;
        s.selected_layers = {top};
    }
    s.history.current_selection = s.selection_snapshot();
    return s;
}

bool DocState::resolves(doc::LayerId id) const { return document->layer(id) != nullptr; }

const doc::Layer* DocState::active() const { return active_layer ? document->layer(*active_layer) : nullptr; }

void DocState::normalize_selection() {
    if (!active_layer) {
        selected_layers.clear();
        return;
    }
    const doc::LayerId active = *active_layer;
    if (std::find(selected_layers.begin(), selected_layers.end(), active) == selected_layers.end()) {
        selected_layers = {active};
    } else {
        // A short selection looks its layers up; a long one collects the
        // document's ids once.
        std::unordered_set<doc::LayerId> existing;
        const bool few = selected_layers.size() <= 8;
        if (!few) {
            document->walk([&](const doc::LayerEntry& e) {
                existing.insert(e.layer->id);
                return true;
            });
        }
        std::vector<doc::LayerId> kept;
        std::unordered_set<doc::LayerId> seen;
        for (doc::LayerId id : selected_layers) {
            const bool exists = few ? document->layer(id) != nullptr : existing.contains(id);
            if (!exists) continue;
            const bool first = few ? std::find(kept.begin(), kept.end(), id) == kept.end() : seen.insert(id).second;
            if (first) kept.push_back(id);
        }
        selected_layers = std::move(kept);
    }
    if (anchor_layer &&
        std::find(selected_layers.begin(), selected_layers.end(), *anchor_layer) == selected_layers.end()) {
        anchor_layer = active_layer;
    }
}

void DocState::restore_selection(const SelectionSnapshot& snapshot) {
    if (snapshot.active && resolves(*snapshot.active)) {
        active_layer = snapshot.active;
        selected_layers = snapshot.selected;
    } else if (!(active_layer && resolves(*active_layer))) {
        if (document->layers.empty()) active_layer.reset();
        else active_layer = document->layers.back().id;
    }
    normalize_selection();
    clamp_channel_targets();
}

void DocState::set_selection_from_list(const std::vector<doc::LayerId>& ids) {
    std::vector<doc::LayerId> kept;
    for (doc::LayerId id : ids) {
        if (resolves(id)) kept.push_back(id);
    }
    if (kept.empty()) return;
    active_layer = kept.front();
    anchor_layer = kept.front();
    selected_layers = std::move(kept);
    history.current_selection = SelectionSnapshot{active_layer, selected_layers};
}

std::vector<doc::LayerId> DocState::selected_layers_in_order() const {
    if (!active_layer) return {};
    const bool active_selected =
        std::find(selected_layers.begin(), selected_layers.end(), *active_layer) != selected_layers.end();
    std::unordered_set<doc::LayerId> candidates;
    if (active_selected) candidates.insert(selected_layers.begin(), selected_layers.end());
    else candidates.insert(*active_layer);
    std::vector<doc::LayerId> out;
    document->walk([&](const doc::LayerEntry& e) {
        if (candidates.contains(e.layer->id)) out.push_back(e.layer->id);
        return true;
    });
    return out;
}

std::vector<doc::LayerId> DocState::active_first_selection() const {
    if (!active_layer) return {};
    std::vector<doc::LayerId> out{*active_layer};
    for (doc::LayerId id : selected_layers_in_order()) {
        if (id != *active_layer) out.push_back(id);
    }
    return out;
}

void DocState::push_history(std::string label, std::shared_ptr<const doc::Document> previous,
                            SelectionSnapshot selection) {
    history.push(std::move(label), std::move(previous), std::move(selection));
}

void DocState::view_change() {
    const bool clean = revision == clean_revision;
    ++revision;
    if (clean) clean_revision = revision;
}

void DocState::mark_saved(std::string path) {
    file_path = std::move(path);
    clean_revision = revision;
    export_settings.reset();
}

bool DocState::floating_is_current() const {
    return floating && floating->piece && floating->revision == revision && document->selection.has_value();
}

}  // namespace lf::engine
